#include "client/core/startup_settings.h"

namespace client {

namespace {
StartupSettings& Stored() {
    static StartupSettings s;
    return s;
}
}  // namespace

const StartupSettings& CurrentStartupSettings() {
    return Stored();
}

void SetStartupSettings(const StartupSettings& settings) {
    Stored() = settings;
}

}  // namespace client
