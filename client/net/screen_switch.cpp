/*
 * Counts switches under way in one map shared by the whole program, raised by the first object for
 * a screen and lowered when that object dies.
 */
#include "client/net/screen_switch.h"

#include <map>

namespace client {

namespace {

std::map<std::string, int>& Pending() {
    static std::map<std::string, int> pending;
    return pending;
}

}  // namespace

ScreenSwitch::ScreenSwitch(std::string screen) : screen_(std::move(screen)) {
    int& n = Pending()[screen_];
    joined_ = n > 0;
    if (!joined_) ++n;
}

ScreenSwitch::~ScreenSwitch() {
    // A joined object added nothing to the count, so it takes nothing away.
    if (joined_) return;
    auto it = Pending().find(screen_);
    if (it != Pending().end() && --it->second <= 0) Pending().erase(it);
}

int ScreenSwitch::OnItsWay(const std::string& screen) {
    auto it = Pending().find(screen);
    return it == Pending().end() ? 0 : it->second;
}

}  // namespace client
