#include "client/services/share_controller.h"

#include "engine/android_bridge.h"
#include "engine/log.h"

namespace client {

namespace bridge = engine::android;

namespace {

constexpr const char* kIntent = "android.content.Intent";

// ACTION_SEND of type text/plain with the text as EXTRA_TEXT, optionally bound to one app, started
// through the chooser on the current activity.
void SendShare(const std::string& text, const char* package) {
    try {
        auto& b = bridge::Bridge::Get();
        bridge::ObjectPtr intent = b.New(kIntent);
        intent->Call("setAction", {b.GetStatic(kIntent, "ACTION_SEND")});
        // With a package set only that app can take the intent; null leaves every app that accepts
        // plain text in the chooser.
        if (package) intent->Call("setPackage", {std::string(package)});
        intent->Call("setType", {std::string("text/plain")});
        intent->Call("putExtra", {b.GetStatic(kIntent, "EXTRA_TEXT"), text});
        // The chooser is itself an intent wrapping the first one, so it is what startActivity
        // gets.
        bridge::Value chooser = b.CallStatic(kIntent, "createChooser",
                                             {intent, std::string(ShareController::kChooserTitle)});
        bridge::ObjectPtr activity = bridge::CurrentActivity();
        if (!activity) throw bridge::BridgeError("android bridge: no current activity");
        activity->Call("startActivity", {chooser});
    } catch (const std::exception& ex) {
        // The bridge's error: the share sheet does not show.
        engine::log::Error("Share : {}", ex.what());
    }
}

}  // namespace

void ShareController::Share(const std::string& msg, const std::string& url) {
    // Nothing is put between the two parts, so msg must bring its own trailing space or line
    // break.
    SendShare(msg + url, nullptr);
}

void ShareController::WhatsAppShare(const std::string& msg, const std::string& url) {
    try {
        if (!CheckIfAppInstalled(kWhatsAppPackage)) {
            engine::log::Info("WhatsApp is not installed; nothing shared");
            return;
        }
    } catch (const std::exception& ex) {
        // The package list could not be read: the share sheet does not show.
        engine::log::Error("Share : {}", ex.what());
        return;
    }
    SendShare(msg + url, kWhatsAppPackage);
}

bool ShareController::CheckIfAppInstalled(const std::string& packageName) {
    // Only a phone has other apps: elsewhere the bridge is not even asked.
    if (!bridge::Bridge::Get().OnJava()) return false;
    bridge::ObjectPtr activity = bridge::CurrentActivity();
    bridge::ObjectPtr manager = bridge::AsObject(activity->Call("getPackageManager"));
    bridge::ObjectPtr list = bridge::AsObject(manager->Call("getInstalledPackages", {1}));
    int size = bridge::AsInt(list->Call("size"));
    for (int i = 0; i < size; ++i) {
        bridge::ObjectPtr info = bridge::AsObject(list->Call("get", {i}));
        if (bridge::AsString(info->Get("packageName")) == packageName) return true;
    }
    return false;
}

}  // namespace client
