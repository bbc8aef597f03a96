/*
 * Wraps the engine's platform layer and Android bridge for the start-up code. Most calls pass
 * straight through, while links and the background setting are also kept in the one State object
 * behind CurrentState. Bridge classes are registered on demand, each time after a HasClass check.
 */
#include "client/core/platform_calls.h"

#include "client/core/platform_state.h"
#include "client/core/startup_settings.h"
#include "engine/android_bridge.h"
#include "engine/android_platform_classes.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace client::platform {

namespace bridge = engine::android;

State& CurrentState() {
    static State s;
    return s;
}

void LockPortrait() {
    engine::platform::SetOrientation(engine::platform::Orientation::Portrait);
}

void SetNeverSleep(bool never) {
    engine::platform::SetNeverSleep(never);
}

void SetTargetFrameRate(int fps) {
    engine::platform::SetTargetFrameRate(fps);
}

void SetRunInBackground(bool run) {
    // Only remembered in the state; no engine call is made.
    CurrentState().runInBackground = run;
}

void OpenURL(const std::string& url) {
    engine::log::Info("Open URL : {}", url);
    // Recorded before the platform call, so the list holds the link whatever that call does.
    CurrentState().openedUrls.push_back(url);
    engine::platform::OpenURL(url);
}

bool NetworkReachable() {
    const auto& r = CurrentState().reachable;
    // An empty std::function tests false, and calling it would throw, so the default answer is
    // given without a call.
    return r ? r() : true;
}

std::string DeviceUniqueIdentifier() {
    return engine::platform::DeviceUniqueIdentifier();
}

std::string PackageIdentifier() {
    return "com.ludo.client";
}

void ShowToast(const std::string& text) {
    auto& b = bridge::Bridge::Get();
    // Lets a toast work even when RegisterPluginStandIns has not run yet.
    if (!b.HasClass("android.widget.Toast")) bridge::RegisterPlatformClasses();
    int longDuration = bridge::AsInt(b.GetStatic("android.widget.Toast", "LENGTH_LONG"));
    bridge::ObjectPtr toast = bridge::AsObject(b.CallStatic(
        "android.widget.Toast", "makeText", {bridge::CurrentActivity(), text, longDuration}));
    toast->Call("show");
}

void RegisterPluginStandIns() {
    auto& b = bridge::Bridge::Get();
    if (!b.HasClass("com.unity3d.player.UnityPlayer")) bridge::RegisterPlatformClasses();
    if (!b.HasClass("com.qzm.deeplink.DeepLinkHelper")) {
        bridge::ClassDef c;
        c.name = "com.qzm.deeplink.DeepLinkHelper";
        // The desktop's "link that opened the app" is the --link option.
        c.staticMethods["getDeepLinkData"] = [](const bridge::Args&) -> bridge::Value {
            // Read when the method is called, not at registration, so a link set in between is
            // still seen.
            return CurrentStartupSettings().link;
        };
        b.Register(std::move(c));
    }
    if (!b.HasClass("com.mardale.appupdate.AppUpdateManager")) {
        bridge::ClassDef c;
        c.name = "com.mardale.appupdate.AppUpdateManager";
        // The desktop has no package installer: it logs the call and opens the download link.
        c.staticMethods["enqueueDownload"] = [](const bridge::Args& a) -> bridge::Value {
            if (a.size() != 3) throw bridge::BridgeError("enqueueDownload takes three arguments");
            // The first argument is converted but its value is not used; the link comes second and
            // the package third.
            bridge::AsObject(a[0]);
            std::string link = bridge::AsString(a[1]), package = bridge::AsString(a[2]);
            engine::log::Info("AppUpdateManager.enqueueDownload : {} {}", link, package);
            OpenURL(link);
            return {};
        };
        b.Register(std::move(c));
    }
}

}  // namespace client::platform
