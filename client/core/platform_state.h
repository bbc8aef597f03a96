#pragma once

// What the start-up spine's platform calls remember: the links opened and whether the app may run
// in the background. The automation port and the tests read it; a test may replace the
// reachability answer.

#include <functional>
#include <string>
#include <vector>

namespace client::platform {

struct State {
    bool runInBackground = true;
    std::function<bool()> reachable;  // empty: always reachable (the server is on loopback)
    std::vector<std::string> openedUrls;
};

State& CurrentState();

}  // namespace client::platform
