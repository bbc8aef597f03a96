#pragma once

// The platform services the start-up spine calls, in one place over the engine's platform layer
// and its Android bridge: screen settings, links, reachability, the device id, the toast.

#include <string>

namespace client::platform {

void LockPortrait();
// true: the screen never sleeps; false: it follows the system setting.
void SetNeverSleep(bool never);
void SetTargetFrameRate(int fps);
void SetRunInBackground(bool run);
// Opens an address in the system's browser or store (an empty link is passed on unchanged).
void OpenURL(const std::string& url);
// The platform reports any network reachability (mobile data or local network).
bool NetworkReachable();
std::string DeviceUniqueIdentifier();
// The app's package identifier.
std::string PackageIdentifier();
// The Android toast of long duration: Toast.makeText(activity, text, LENGTH_LONG).show().
// Throws the bridge's error when a class or method is missing.
void ShowToast(const std::string& text);

// The desktop stand-ins of the maker's deep-link and app-update plugins (registered once).
void RegisterPluginStandIns();

}  // namespace client::platform
