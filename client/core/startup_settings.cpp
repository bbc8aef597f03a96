/*
 * Keeps one process-wide settings object, which starts from the struct's defaults, and builds the
 * two base addresses from the settings the caller passes in, which need not be the stored ones.
 */
#include "client/core/startup_settings.h"

namespace client {

namespace {
StartupSettings& Stored() {
    static StartupSettings s;
    return s;
}
}  // namespace

std::string ConfigBaseUrl(const StartupSettings& s) {
    return std::string(s.tls ? "https://" : "http://") + s.host + ":" +
           std::to_string(s.configPort);
}

std::string SocketBaseUrl(const StartupSettings& s) {
    return std::string(s.tls ? "wss://" : "ws://") + s.host + ":" + std::to_string(s.socketPort) +
           "/";
}

const StartupSettings& CurrentStartupSettings() {
    // The reference stays bound to the stored object, so a later SetStartupSettings changes what
    // its holder reads.
    return Stored();
}

void SetStartupSettings(const StartupSettings& settings) {
    Stored() = settings;
}

}  // namespace client
