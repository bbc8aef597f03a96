#include "client/services/notification_channels.h"

#include "engine/android_bridge.h"
#include "engine/log.h"

namespace client {

namespace bridge = engine::android;

namespace {

// The desktop has no notification channels: the plugin's stand-in logs what it was asked for.
void RegisterStandIn() {
    auto& b = bridge::Bridge::Get();
    // A second start finds the class already registered and leaves it as it is.
    if (b.HasClass(CreateNotificationChannels::kPluginClass)) return;
    bridge::ClassDef c;
    c.name = CreateNotificationChannels::kPluginClass;
    c.constructor = [](bridge::StandIn&, const bridge::Args&) {};
    c.staticMethods["getInstance"] = [](const bridge::Args&) -> bridge::Value {
        return bridge::Bridge::Get().New(CreateNotificationChannels::kPluginClass);
    };
    c.methods["createNotificationChannels"] = [](bridge::StandIn&,
                                                 const bridge::Args& a) -> bridge::Value {
        // Checked first because a[0] to a[2] are read below.
        if (a.size() != 3)
            throw bridge::BridgeError("createNotificationChannels takes 3 arguments");
        bridge::AsObject(a[0]);
        engine::log::Info("Notification channels created : {}, {}", bridge::AsString(a[1]),
                          bridge::AsString(a[2]));
        return {};
    };
    b.Register(std::move(c));
}

// The object a value holds, null when it holds nothing or no object.
bridge::ObjectPtr ObjectIn(const bridge::Value& v) {
    // get_if gives null for another alternative instead of throwing, so Start can log a missing
    // object with its own message.
    auto* o = std::get_if<bridge::ObjectPtr>(&v);
    return o ? *o : nullptr;
}

}  // namespace

void CreateNotificationChannels::Start() {
    auto& b = bridge::Bridge::Get();
    // Must come before the HasClass check below, which off Java would otherwise find no plugin
    // class.
    if (!b.OnJava()) RegisterStandIn();
    try {
        bridge::ObjectPtr activity =
            ObjectIn(b.GetStatic("com.unity3d.player.UnityPlayer", "currentActivity"));
        if (!activity) {
            engine::log::Error("Notification channels: no current activity");
            return;
        }
        if (!b.HasClass(kPluginClass)) {
            engine::log::Error("Notification channels: plugin class {} not found", kPluginClass);
            return;
        }
        bridge::ObjectPtr instance = ObjectIn(b.CallStatic(kPluginClass, "getInstance"));
        if (!instance) {
            engine::log::Error("Notification channels: no instance of {}", kPluginClass);
            return;
        }
        instance->Call("createNotificationChannels",
                       {activity, std::string(kFirst), std::string(kSecond)});
    } catch (const std::exception& ex) {
        engine::log::Error("Notification channels: {}", ex.what());
    }
}

}  // namespace client
