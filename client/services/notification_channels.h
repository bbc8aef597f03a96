#pragma once

// CreateNotificationChannels asks the maker's notification plugin
// ("com.mardale.notificationchannel.NotificationChannelCreator") to create the app's channels when
// the start-up screen starts: getInstance(), then createNotificationChannels(activity, "Quillex",
// "Ludo"), through the Android bridge. The desktop has no channels: a stand-in of the plugin logs
// them.

#include "engine/component.h"

namespace client {

class CreateNotificationChannels : public engine::Component {
  public:
    static constexpr const char* kPluginClass =
        "com.mardale.notificationchannel.NotificationChannelCreator";
    static constexpr const char* kFirst = "Quillex";
    static constexpr const char* kSecond = "Ludo";

  protected:
    void Start() override;
};

}  // namespace client
