#pragma once

// The phone's platform services as the game calls them. The clipboard goes through the Android
// bridge while it runs on Java (engine/android_clipboard.h). On the desktop: the clipboard through
// SDL (an in-memory one while no video runs), addresses opened in the browser (http and https only;
// anything else is refused and logged), a device id made once at random and kept in the stored
// settings, model and OS strings from the machine, vibration as a log line, a toast drawn on
// screen, never-sleep and orientation recorded only.

#include <functional>
#include <string>

namespace engine::platform {

void SetClipboardText(const std::string& text);
std::string GetClipboardText();

// True when the address was handed to the browser.
bool OpenURL(const std::string& url);
// Whether OpenURL would accept the address (scheme http or https, something after "//").
bool IsOpenableUrl(const std::string& url);
// Replaces what OpenURL does with an accepted address (tests, headless runs); null restores
// the default (the system browser while a window is open, else a log line only).
void SetUrlOpener(std::function<bool(const std::string&)> opener);

// A random id made on first use and kept in the stored settings under "DeviceUniqueIdentifier".
std::string DeviceUniqueIdentifier();
std::string DeviceModel();
std::string OperatingSystem();

void Vibrate();

// A short message at the bottom of the screen for `seconds` (a node "Toast" among the persistent
// nodes, drawn above everything); a new toast replaces the one showing.
void ShowToast(const std::string& text, double seconds = 3.5);

enum class Orientation {
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    AutoRotation
};
void SetNeverSleep(bool on);
bool NeverSleep();
void SetOrientation(Orientation o);
Orientation GetOrientation();
void SetTargetFrameRate(int fps);
int TargetFrameRate();

// The game asks to end (the phone's "quit"); the program's loop ends after the current frame.
void RequestQuit();
bool QuitRequested();

}  // namespace engine::platform
