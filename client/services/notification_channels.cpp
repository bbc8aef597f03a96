#include "client/services/notification_channels.h"

#include "engine/log.h"

namespace client {

void CreateNotificationChannels::Start() {
#ifdef __ANDROID__
    // The object-level Android bridge (activity, class, instance) is not built yet.
    engine::log::Error("Notification channels: the Android bridge is not built yet ({})",
                       kPluginClass);
#else
    engine::log::Info(
        "Notification channels (desktop stand-in of {}): createNotificationChannels"
        "(activity, \"{}\", \"{}\")",
        kPluginClass, kFirst, kSecond);
#endif
}

}  // namespace client
