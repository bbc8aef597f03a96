/*
 * Feeds hand-made SDL events to an InputRouter over a small world and checks what the widgets
 * report. The fixture builds a canvas with one button and one text input; its helpers fill in an
 * event and pass it through Send, which keeps the router's last answer in result. Callbacks record
 * clicks and finished text in the fixture, so a test sends events and then reads those records.
 * Long presses also need time: the world must be stepped and the router ticked between press and
 * release.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace engine {
namespace {

// A 540 x 960 window: half a pixel per layout unit, so layout (x, y) is pixel
// (270 + x / 2, 480 - y / 2).
class Input : public ::testing::Test {
  protected:
    void SetUp() override {
        canvas = world.screenRoot().AddChild("Canvas");
        canvas->AddComponent<Canvas>();
        // Its centre is pixel (270, 280) and its 300 x 120 units cover 150 x 60 pixels: x 195 to
        // 345, y 250 to 310.
        Node* b = canvas->AddChild("createRoom");
        b->position = {0, 400, 0};
        b->AddComponent<Image>()->size = {300, 120};
        b->AddComponent<Button>()->onClick = [this](const std::string& n) { clicks.push_back(n); };
        Node* i = canvas->AddChild("joinCodeInput");
        i->position = {0, -400, 0};
        input = i->AddComponent<TextInput>();
        input->onEndEdit = [this](const std::string& t) { ended = t; };
    }
    void Send(SDL_Event e) { result = router.Handle(e, vp); }
    // SDL_Event is a union, and motion and button events keep x and y in different members, so the
    // type decides which one is filled.
    void Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        Send(e);
    }
    void Click(int x, int y) {
        Mouse(SDL_MOUSEBUTTONDOWN, x, y);
        Mouse(SDL_MOUSEBUTTONUP, x, y);
    }
    void Key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        Send(e);
    }
    void Type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Cuts text that is longer than the event's fixed buffer and still ends it with a zero.
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        Send(e);
    }
    void Window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        Send(e);
    }

    World world;
    Node* canvas = nullptr;
    TextInput* input = nullptr;
    Viewport vp = Viewport::Fit(540, 960);
    // Holds on to the world, so it is declared after it: built later and destroyed first.
    InputRouter router{world};
    InputRouter::Result result;
    std::vector<std::string> clicks;
    std::string ended;
};

TEST_F(Input, ClickTapsTheButtonUnderThePointerButADragDoesNot) {
    Click(270, 280);        // layout (0, 400)
    Click(270 + 100, 280);  // outside its 300-unit width
    EXPECT_EQ(clicks, std::vector<std::string>{"createRoom"});
    Mouse(SDL_MOUSEBUTTONDOWN, 270, 280);
    // 40 pixels down is 80 units: the release at layout y 320 is also below the button's lower
    // edge at 340.
    Mouse(SDL_MOUSEMOTION, 270, 320);
    Mouse(SDL_MOUSEBUTTONUP, 270, 320);
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(Input, TypingGoesToTheFocusedInput) {
    Type("9");  // nothing focused yet
    EXPECT_EQ(input->text, "");
    Click(270, 680);  // layout (0, -400)
    ASSERT_TRUE(input->focused);
    Type("12");
    Type("₹");
    // The rupee sign is three bytes in UTF-8. One backspace must take all of them, leaving "12"
    // for the "3" to follow.
    Key(SDLK_BACKSPACE);
    Type("3");
    EXPECT_EQ(input->text, "123");
    Key(SDLK_RETURN);
    EXPECT_FALSE(input->focused);
    EXPECT_EQ(ended, "123");
}

// Window events and app events are two separate ways into the same pause. Each is undone before
// the next starts, so the second pair begins with a running world.
TEST_F(Input, MinimiseAndBackgroundPauseTheApp) {
    Window(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(world.paused());
    Window(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(world.paused());
    SDL_Event e{};
    e.type = SDL_APP_DIDENTERBACKGROUND;
    Send(e);
    EXPECT_TRUE(world.paused());
    e.type = SDL_APP_DIDENTERFOREGROUND;
    Send(e);
    EXPECT_FALSE(world.paused());
    e.type = SDL_QUIT;
    Send(e);
    EXPECT_TRUE(result.quit);
}

TEST_F(Input, DragAndWheelScrollTheViewUnderThePointer) {
    Node* scroll = canvas->AddChild("FriendList");
    auto* sv = scroll->AddComponent<ScrollView>();
    sv->viewport = {800, 400};
    sv->horizontal = false;
    sv->content = scroll->AddChild("Content");
    Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
    Mouse(SDL_MOUSEMOTION, 270, 460);  // 20 pixels up: 40 units
    Mouse(SDL_MOUSEBUTTONUP, 270, 460);
    EXPECT_FLOAT_EQ(sv->ContentPosition().y, 40);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // The event is given no position. The pointer was last sent to pixel (270, 460), layout (0,
    // 40), which is inside the view. One notch down adds 60 units: 40 becomes 100.
    wheel.wheel.y = -1;
    Send(wheel);
    EXPECT_FLOAT_EQ(sv->ContentPosition().y, 100);
    sv->scrolling = false;
    Send(wheel);
    EXPECT_FLOAT_EQ(sv->ContentPosition().y, 100);
}

// A seat panel that answers a held press, with a button on part of it.
TEST_F(Input, APressHeldInPlaceIsALongPressNotATap) {
    // The panel covers pixels x 170 to 370 and y 430 to 530; the dice on it takes x 320 to 370. A
    // press at x 250 is on the panel alone, one at 345 on the dice.
    Node* panel = canvas->AddChild("Player2");
    panel->position = {0, 0, 0};
    auto* hold = panel->AddComponent<LongPress>();
    hold->size = {400, 200};
    int holds = 0;
    hold->onLongPress = [&] { ++holds; };
    auto* tap = panel->AddComponent<Tappable>();  // taps still reach what lies under the hold
    tap->size = {400, 200};
    int taps = 0;
    tap->onTap = [&] { ++taps; };
    Node* die = panel->AddChild("Dice");
    die->position = {150, 0, 0};
    die->AddComponent<Image>()->size = {100, 100};
    die->AddComponent<Button>()->onClick = [this](const std::string& n) { clicks.push_back(n); };

    struct Case {
        const char* what;
        int x, y;         // pixel of the press
        int moveX;        // pixels the finger moves while down
        double heldFor;   // seconds before the release
        int holds, taps;  // what the press adds up to
        size_t clicks;
    };
    // Moving 6 pixels keeps the hold, while 40 pixels cancels both hold and tap, though x 290 is
    // still on the panel: distance counts, not leaving the widget. On the dice the button takes
    // the press, and a long hold there still clicks.
    const Case cases[] = {
        {"held long", 250, 480, 0, 0.6, 1, 0, 0},
        {"held long, moved a few pixels", 250, 480, 6, 0.6, 1, 0, 0},
        {"released early", 250, 480, 0, 0.3, 0, 1, 0},
        {"moved away", 250, 480, 40, 0.6, 0, 0, 0},
        {"held on the button over it", 345, 480, 0, 0.6, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        holds = taps = 0;
        clicks.clear();
        Mouse(SDL_MOUSEBUTTONDOWN, c.x, c.y);
        if (c.moveX) Mouse(SDL_MOUSEMOTION, c.x + c.moveX, c.y);
        // The hold is noticed between frames, before the finger lifts.
        for (double t = 0; t < c.heldFor; t += 0.1) {
            // A press of 0.6 s makes six of these steps and one of 0.3 s makes three, so the hold
            // must fire somewhere after the third step and by the sixth.
            world.Step(0.1);
            router.Tick(vp);
        }
        EXPECT_EQ(holds, c.holds);
        Mouse(SDL_MOUSEBUTTONUP, c.x + c.moveX, c.y);
        // Same count as before the release: lifting the finger adds no second hold.
        EXPECT_EQ(holds, c.holds);
        EXPECT_EQ(taps, c.taps);
        EXPECT_EQ(clicks.size(), c.clicks);
    }
    // Held on while the frames go on: still one long press.
    holds = 0;
    Mouse(SDL_MOUSEBUTTONDOWN, 250, 480);
    for (int i = 0; i < 20; ++i) {
        world.Step(0.1);
        router.Tick(vp);
    }
    Mouse(SDL_MOUSEBUTTONUP, 250, 480);
    EXPECT_EQ(holds, 1);
}

}  // namespace
}  // namespace engine
