#pragma once

// Screen switches on their way (release unused assets, wait, load). A new guest's sign-in starts
// one to "Dashboard" and the sign-up reply starts another: while one to a screen is on its way, a
// second one to the same screen joins it instead of building the screen again (the first builds
// it with whatever arrived meanwhile; a tap between two builds would be lost).
//
//   engine::Routine X::loadScene(std::string name) {
//       ScreenSwitch on(name);
//       if (on.joined()) co_return;
//       ...
//   }

#include <string>

namespace client {

class ScreenSwitch {
  public:
    explicit ScreenSwitch(std::string screen);
    ~ScreenSwitch();
    ScreenSwitch(const ScreenSwitch&) = delete;
    ScreenSwitch& operator=(const ScreenSwitch&) = delete;

    // Another switch to this screen was already on its way.
    bool joined() const { return joined_; }
    // Switches to `screen` on their way now.
    static int OnItsWay(const std::string& screen);

  private:
    std::string screen_;
    bool joined_ = false;
};

}  // namespace client
