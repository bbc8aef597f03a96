#pragma once

// The few platform services the start-up spine calls (screen settings, links, the Android
// bridge, reachability, the device id), gathered here so that each has one place that reaches the
// presentation layer's platform and bridge.

#include <string>
#include <vector>

namespace client::platform {

void LockPortrait();
// true: the screen never sleeps; false: it follows the system setting.
void SetNeverSleep(bool never);
void SetTargetFrameRate(int fps);
void SetRunInBackground(bool run);
// Opens an address in the system's browser or store.
void OpenURL(const std::string& url);
// The platform reports any network reachability (mobile data or local network).
bool NetworkReachable();
// A stable per-install identifier.
std::string DeviceUniqueIdentifier();
// The app's package identifier.
std::string PackageIdentifier();
// A static method of an Android class through the bridge; returns its text result (empty for a
// method without one). Throws std::runtime_error when the class or method is missing.
std::string CallAndroidStatic(const std::string& className, const std::string& method,
                              const std::vector<std::string>& args);
// The Android toast of long duration.
void ShowToast(const std::string& text);

}  // namespace client::platform
