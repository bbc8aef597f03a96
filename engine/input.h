#pragma once

// Turns SDL's events into what the game hears: taps (a press and release without a drag) on the
// topmost target, long presses (held in place for kLongPressSeconds, reported once while still
// held, and then no tap on release), drags and wheel turns on the scroll view under the pointer,
// typing into the focused input (backspace deletes, return ends editing), and the app going to the
// background and back (window minimise/restore, SDL's background events) as World::SetPaused. Touch
// arrives as mouse events too (SDL's default), so a touch is handled once.

#include "engine/renderer.h"

union SDL_Event;

namespace engine {

class World;

// How long a press must stay in place to be a long press, in real seconds.
inline constexpr double kLongPressSeconds = 0.5;

class InputRouter {
  public:
    explicit InputRouter(World& world) : world_(world) {}

    // What the window should do after the event.
    struct Result {
        bool quit = false;
        bool redraw = false;
    };
    Result Handle(const SDL_Event& e, const Viewport& vp);
    // Called once per frame after the events: a press held long enough becomes a long press.
    void Tick(const Viewport& vp);

  private:
    void Pause(bool paused);

    World& world_;
    bool down_ = false, dragging_ = false, held_ = false, holdChecked_ = false;
    double downAt_ = 0;  // the world's real time of the press
    int downX_ = 0, downY_ = 0, lastX_ = 0, lastY_ = 0;
};

}  // namespace engine
