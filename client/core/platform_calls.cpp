#include "client/core/platform_calls.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "client/app/options.h"
#include "client/core/platform_state.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace client::platform {

namespace {

State& S() {
    static State s;
    return s;
}

std::string RandomId() {
    std::random_device rd;
    std::mt19937_64 gen(rd());
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) id += hex[gen() % 16];
    return id;
}

std::string JoinArgs(const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) out += (i ? ", " : "") + args[i];
    return out;
}

}  // namespace

State& CurrentState() {
    return S();
}

void LockPortrait() {
    S().portrait = true;
}

void SetNeverSleep(bool never) {
    S().neverSleep = never;
}

void SetTargetFrameRate(int fps) {
    S().targetFrameRate = fps;
}

void SetRunInBackground(bool run) {
    S().runInBackground = run;
}

void OpenURL(const std::string& url) {
    engine::log::Info("Open URL : {}", url);
    S().openedUrls.push_back(url);
}

bool NetworkReachable() {
    return S().reachable ? S().reachable() : true;
}

std::string DeviceUniqueIdentifier() {
    if (!S().deviceId.empty()) return S().deviceId;
    // Kept beside the stored settings, not in them: a logout empties the settings, the device
    // stays the same device.
    std::filesystem::path file;
    if (auto* settings = engine::Settings::Current())
        file = std::filesystem::path(settings->path()).parent_path() / "device_id";
    std::string id;
    if (!file.empty()) {
        std::ifstream in(file);
        std::getline(in, id);
    }
    if (id.empty()) {
        id = RandomId();
        if (!file.empty()) std::ofstream(file) << id << "\n";
    }
    S().deviceId = id;
    return id;
}

std::string PackageIdentifier() {
    return "com.dedor.ludo";
}

std::string CallAndroidStatic(const std::string& className, const std::string& method,
                              const std::vector<std::string>& args) {
    engine::log::Info("Android bridge : {}.{}({})", className, method, JoinArgs(args));
    // Desktop stand-ins of the maker's plugins.
    if (className == "com.qzm.deeplink.DeepLinkHelper" && method == "getDeepLinkData")
        return CurrentOptions().link;
    if (className == "com.mardale.appupdate.AppUpdateManager" && method == "enqueueDownload") {
        if (args.size() > 1) OpenURL(args[1]);
        return {};
    }
    throw std::runtime_error("Android class or method not available: " + className + "." + method);
}

void ShowToast(const std::string& text) {
    engine::log::Info("Toast : {}", text);
    S().toasts.push_back(text);
}

}  // namespace client::platform
