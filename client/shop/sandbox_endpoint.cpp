/*
 * Joins the startup settings' base address and a path, adding no slash.
 */
#include "client/shop/sandbox_endpoint.h"

#include "client/core/startup_settings.h"

namespace client {

std::string SandboxServiceUrl(const std::string& path) {
    return ConfigBaseUrl(CurrentStartupSettings()) + path;
}

}  // namespace client
