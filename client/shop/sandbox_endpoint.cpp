#include "client/shop/sandbox_endpoint.h"

#include "client/core/startup_settings.h"

namespace client {

std::string SandboxServiceUrl(const std::string& path) {
    const StartupSettings& s = CurrentStartupSettings();
    return "http://" + s.host + ":" + std::to_string(s.configPort) + path;
}

}  // namespace client
