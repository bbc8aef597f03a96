#include "client/shop/sandbox_endpoint.h"

#include "client/app/options.h"

namespace client {

std::string SandboxServiceUrl(const std::string& path) {
    const Options& o = CurrentOptions();
    return "http://" + o.host + ":" + std::to_string(o.configPort) + path;
}

}  // namespace client
