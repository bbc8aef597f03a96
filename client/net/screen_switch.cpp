/*
 * Tracks pending screen switches by name in one shared map. The first ScreenSwitch for a screen
 * owns the entry and removes it on destruction; a later one only raises the entry's joined flag,
 * which ends the first one's Pause early.
 */
#include "client/net/screen_switch.h"

#include <map>

#include "engine/world.h"

namespace client {

namespace {

struct OnTheWay {
    int count = 0;
    bool joined = false;  // another switch to the screen came while this one waited
};

std::map<std::string, OnTheWay>& Pending() {
    static std::map<std::string, OnTheWay> pending;
    return pending;
}

}  // namespace

ScreenSwitch::ScreenSwitch(std::string screen) : screen_(std::move(screen)) {
    OnTheWay& on = Pending()[screen_];
    // Two switches to "Dashboard": the first finds 0 and raises it to 1, the second finds 1 and
    // joins without counting itself.
    joined_ = on.count > 0;
    if (joined_)
        on.joined = true;
    else
        ++on.count;
}

ScreenSwitch::~ScreenSwitch() {
    // A joined switch added nothing to the count, so it must take nothing off.
    if (joined_) return;
    auto it = Pending().find(screen_);
    if (it != Pending().end() && --it->second.count <= 0) Pending().erase(it);
}

engine::detail::WaitAwaiter ScreenSwitch::Pause(double seconds) const {
    engine::World* world = engine::World::Current();
    if (seconds <= 0 || !world) return engine::Until([] { return true; });
    const double end = world->clock().time + seconds;
    // The condition holds a copy of the name, not this object, and also ends when the world is
    // gone.
    return engine::Until([screen = screen_, end] {
        auto it = Pending().find(screen);
        engine::World* w = engine::World::Current();
        return (it != Pending().end() && it->second.joined) || !w || w->clock().time >= end;
    });
}

int ScreenSwitch::OnItsWay(const std::string& screen) {
    auto it = Pending().find(screen);
    return it == Pending().end() ? 0 : it->second.count;
}

}  // namespace client
