/*
 * Answers the game's calls for device services with what is at hand: the Android bridge when it
 * runs on Java, SDL while its video is up, and otherwise values held in memory. Setters and
 * getters meet in one process-wide State, which has no lock. Clipboard failures reported by the
 * bridge or SDL are logged and not passed on to the caller.
 */
#include "engine/platform.h"

#include <SDL.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "engine/android_bridge.h"
#include "engine/android_clipboard.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace engine::platform {

namespace {

struct State {
    std::string clipboard;
    std::function<bool(const std::string&)> opener;
    // Used while there are no stored settings, so repeated calls in one run give the same id.
    std::string sessionDeviceId;
    bool neverSleep = false;
    Orientation orientation = Orientation::Portrait;
    int targetFps = 60;
};

// Built on the first call, so it is ready even for code that runs during static initialisation.
State& S() {
    static State s;
    return s;
}

bool VideoRunning() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// 32 hex digits of 4 bits each, 128 bits in all.
std::string RandomId() {
    std::random_device rd;
    std::uniform_int_distribution<int> hex(0, 15);
    std::string id;
    for (int i = 0; i < 32; ++i) id += "0123456789abcdef"[hex(rd)];
    return id;
}

}  // namespace

void SetClipboardText(const std::string& text) {
    // Kept first, whatever follows, as GetClipboardText falls back to it when SDL has no video or
    // no text.
    S().clipboard = text;
    if (android::Bridge::Get().OnJava()) {
        try {
            android::SetClipboardText(text);
        } catch (const android::BridgeError& e) {
            log::Error("clipboard not set: {}", e.what());
        }
        return;
    }
    if (VideoRunning() && SDL_SetClipboardText(text.c_str()) != 0)
        log::Error("clipboard not set: {}", SDL_GetError());
}

std::string GetClipboardText() {
    if (android::Bridge::Get().OnJava()) {
        try {
            return android::ClipboardText();
        } catch (const android::BridgeError& e) {
            log::Error("clipboard not read: {}", e.what());
            // A failed read gives an empty text, not the copy in memory.
            return {};
        }
    }
    if (VideoRunning() && SDL_HasClipboardText()) {
        char* t = SDL_GetClipboardText();
        std::string out = t ? t : "";
        // SDL hands over a buffer of its own allocation, which must go back through SDL_free.
        SDL_free(t);
        return out;
    }
    return S().clipboard;
}

bool IsOpenableUrl(const std::string& url) {
    std::string lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const char* scheme : {"http://", "https://"}) {
        std::string s = scheme;
        if (lower.rfind(s, 0) == 0 && lower.size() > s.size()) {
            // No control characters or spaces: the address goes to another program.
            return std::none_of(url.begin(), url.end(),
                                [](unsigned char c) { return c <= ' ' || c == 0x7f; });
        }
    }
    return false;
}

void SetUrlOpener(std::function<bool(const std::string&)> opener) {
    S().opener = std::move(opener);
}

bool OpenURL(const std::string& url) {
    if (!IsOpenableUrl(url)) {
        log::Error("refused to open the address \"{}\": only http and https are opened", url);
        return false;
    }
    // A replacement opener sees only accepted addresses, and its answer becomes the result.
    if (S().opener) return S().opener(url);
    log::Info("open address: {}", url);
    // Without video the log line stands in for the browser and counts as success.
    if (!VideoRunning()) return true;
    if (SDL_OpenURL(url.c_str()) != 0) {
        log::Error("address not opened: {}", SDL_GetError());
        return false;
    }
    return true;
}

std::string DeviceUniqueIdentifier() {
    static const std::string kKey = "DeviceUniqueIdentifier";
    Settings* s = Settings::Current();
    if (!s) {
        // The id is made, and the error logged, only on the first such call.
        if (S().sessionDeviceId.empty()) {
            S().sessionDeviceId = RandomId();
            log::Error("no stored settings: the device id lasts for this run only");
        }
        return S().sessionDeviceId;
    }
    std::string id = s->GetString(kKey);
    // An empty stored value counts as none; the new id is written back at once so that later calls
    // read the same one.
    if (id.empty()) {
        id = RandomId();
        s->SetString(kKey, id);
    }
    return id;
}

std::string DeviceModel() {
    utsname u{};
    if (uname(&u) != 0) return "Desktop";
    return std::string("Desktop ") + u.machine;
}

// Falls back to SDL's platform name alone when uname fails.
std::string OperatingSystem() {
    utsname u{};
    if (uname(&u) != 0) return SDL_GetPlatform();
    return std::string(SDL_GetPlatform()) + " " + u.release;
}

void Vibrate() {
    log::Info("vibrate");
}

void SetNeverSleep(bool on) {
    S().neverSleep = on;
    log::Info("never sleep: {}", on ? "on" : "off");
}
bool NeverSleep() {
    return S().neverSleep;
}
void SetOrientation(Orientation o) {
    S().orientation = o;
}
Orientation GetOrientation() {
    return S().orientation;
}
// Stored as given, without a range check, so zero or negative values reach the reader too.
void SetTargetFrameRate(int fps) {
    S().targetFps = fps;
}
int TargetFrameRate() {
    return S().targetFps;
}

namespace {
bool gQuitRequested = false;
}

// Only raises a flag for the program's loop to poll; nothing here lowers it again.
void RequestQuit() {
    log::Info("platform: quit requested");
    gQuitRequested = true;
}

bool QuitRequested() {
    return gQuitRequested;
}

}  // namespace engine::platform
