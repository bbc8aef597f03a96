#pragma once

// What the desktop stand-ins of the platform calls remember: the screen settings asked for, the
// links opened, the toasts shown. The automation port and the tests read it; a test may replace
// the reachability answer.

#include <functional>
#include <string>
#include <vector>

namespace client::platform {

struct State {
    bool portrait = false;
    bool neverSleep = false;
    bool runInBackground = true;
    int targetFrameRate = 0;
    std::function<bool()> reachable;  // empty: always reachable (the server is on loopback)
    std::vector<std::string> openedUrls;
    std::vector<std::string> toasts;
    std::string deviceId;
};

State& CurrentState();

}  // namespace client::platform
