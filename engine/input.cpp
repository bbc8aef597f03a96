/*
 * Follows one mouse press at a time through a few flags: Handle records the press, motion may turn
 * it into a drag, Tick may turn it into a long press, and the release taps only if neither
 * happened. Pointer positions stay in window pixels and are converted through the viewport when
 * something must be found under them. A draw list is built afresh for such a lookup, so it matches
 * the world as it is then.
 */
#include "engine/input.h"

#include <SDL.h>

#include <cmath>

#include "engine/draw_list.h"
#include "engine/hit_test.h"
#include "engine/world.h"

namespace engine {

namespace {
// Straight-line distance from the press: 12 pixels is still a tap, 9 across and 9 down (about
// 12.7) is a drag.
constexpr float kDragPixels = 12;
constexpr float kWheelUnits = 60;
}  // namespace

void InputRouter::Pause(bool paused) {
    // Going to the background can arrive as two events; only a real change reaches the world.
    if (world_.paused() != paused) world_.SetPaused(paused);
}

InputRouter::Result InputRouter::Handle(const SDL_Event& e, const Viewport& vp) {
    Result r;
    switch (e.type) {
        case SDL_QUIT:
            r.quit = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            Pause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            Pause(false);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                Pause(true);
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                     e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                Pause(false);
            r.redraw = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            down_ = true;
            dragging_ = held_ = holdChecked_ = false;
            downAt_ = world_.clock().realTime;
            downX_ = lastX_ = e.button.x;
            downY_ = lastY_ = e.button.y;
            break;
        case SDL_MOUSEMOTION: {
            if (!down_) {
                lastX_ = e.motion.x;  // where the wheel acts
                lastY_ = e.motion.y;
                break;
            }
            float dx = float(e.motion.x - downX_), dy = float(e.motion.y - downY_);
            // Stays set until the next press, so coming back to the starting point does not make
            // the release a tap.
            if (!dragging_ && std::hypot(dx, dy) > kDragPixels) dragging_ = true;
            if (dragging_) {
                float lx, ly;
                // The press point picks the scroll view, so a drag goes on after the pointer has
                // left the view. Drag gets only the movement since the last event, with y negated
                // because SDL counts downwards: at scale 0.5, 10 pixels down is -20 units.
                vp.ToLayout(float(downX_), float(downY_), lx, ly);
                DrawList list = BuildDrawList(world_);
                if (ScrollView* sv = ScrollAt(list, lx, ly))
                    sv->Drag(
                        {(e.motion.x - lastX_) / vp.scale, -(e.motion.y - lastY_) / vp.scale, 0});
            }
            lastX_ = e.motion.x;
            lastY_ = e.motion.y;
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT || !down_) break;
            // Cleared before the next check, so the release also ends a press that was dragged or
            // held.
            down_ = false;
            if (dragging_ || held_) break;
            float lx, ly;
            vp.ToLayout(float(e.button.x), float(e.button.y), lx, ly);
            DrawList list = BuildDrawList(world_);
            TapAt(world_, list, lx, ly);
            break;
        }
        case SDL_MOUSEWHEEL: {
            float lx, ly;
            vp.ToLayout(float(lastX_), float(lastY_), lx, ly);
            DrawList list = BuildDrawList(world_);
            if (ScrollView* sv = ScrollAt(list, lx, ly))
                sv->Drag({-e.wheel.x * kWheelUnits, -e.wheel.y * kWheelUnits, 0});
            break;
        }
        case SDL_TEXTINPUT:
            if (TextInput* in = FocusedInput(world_)) in->Append(e.text.text);
            break;
        case SDL_KEYDOWN:
            if (TextInput* in = FocusedInput(world_)) {
                SDL_Keycode k = e.key.keysym.sym;
                if (k == SDLK_BACKSPACE) in->Backspace();
                if (k == SDLK_RETURN || k == SDLK_KP_ENTER) in->EndEdit();
            }
            break;
        default:
            break;
    }
    return r;
}

void InputRouter::Tick(const Viewport& vp) {
    if (!down_ || dragging_ || holdChecked_ ||
        world_.clock().realTime - downAt_ < kLongPressSeconds)
        return;
    // Set before asking, so a press is tried once even when nothing answers; later frames return
    // early.
    holdChecked_ = true;
    float lx, ly;
    vp.ToLayout(float(downX_), float(downY_), lx, ly);
    DrawList list = BuildDrawList(world_);
    // A press held over something that does not answer it stays a tap on release.
    held_ = LongPressAt(list, lx, ly);
}

}  // namespace engine
