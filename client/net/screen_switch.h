#pragma once

// Screen switches on their way (release unused assets, pause, load). A new guest's sign-in starts
// one to "Dashboard" and the sign-up reply starts another: while one to a screen is on its way, a
// second one to the same screen joins it instead of building the screen again (the first builds
// it with whatever arrived meanwhile; a tap between two builds would be lost), and the first
// goes on at once rather than sitting out its pause.
//
//   engine::Routine X::loadScene(std::string name, double pause) {
//       ScreenSwitch on(name);
//       if (on.joined()) co_return;
//       co_await engine::ReleaseUnusedAssets();
//       co_await on.Pause(pause);
//       world().LoadScreen(name);
//   }

#include <string>

#include "engine/routine.h"

namespace client {

// The pause of a screen switch before the new screen loads, game seconds.
inline constexpr double kSwitchPause = 0.1;

class ScreenSwitch {
  public:
    explicit ScreenSwitch(std::string screen);
    ~ScreenSwitch();
    ScreenSwitch(const ScreenSwitch&) = delete;
    ScreenSwitch& operator=(const ScreenSwitch&) = delete;

    // Another switch to this screen was already on its way.
    bool joined() const { return joined_; }
    // Waits `seconds` of game time, or less when another switch joins this one.
    engine::detail::WaitAwaiter Pause(double seconds) const;
    // Switches to `screen` on their way now.
    static int OnItsWay(const std::string& screen);

  private:
    std::string screen_;
    bool joined_ = false;
};

}  // namespace client
