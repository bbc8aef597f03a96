#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/display.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace engine {
namespace {

// Runs only where a display exists (run it under `xvfb-run -a` to check the window back end).
TEST(WindowDisplay, DrawsAndCapturesTheWindow) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    World world;
    Node* canvas = world.screenRoot().AddChild("Canvas");
    canvas->AddComponent<Canvas>();
    auto* bg = canvas->AddChild("Background")->AddComponent<Image>();
    bg->size = {1080, 1920};
    bg->color = {200, 30, 30, 255};
    std::string clicked;
    Node* button = canvas->AddChild("exitYes");
    button->AddComponent<Image>()->size = {1080, 400};
    button->AddComponent<Button>()->onClick = [&](const std::string& n) { clicked = n; };
    button->position = {0, 760, 0};
    auto display = CreateWindowDisplay(world, {LUDO_TEST_DATA_DIR, 270, 480, "window test"});
    if (!display) GTEST_SKIP() << "no window could be opened";
    EXPECT_STREQ(display->kind(), "window");
    EXPECT_TRUE(display->PumpEvents());
    display->Render();
    EXPECT_EQ(display->framesDrawn(), 1u);

    auto file = std::filesystem::temp_directory_path() /
                ("ludo_window_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(display->SaveScreenshot(file.string()));
    SDL_Surface* raw = IMG_Load(file.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    Uint32 v = static_cast<Uint32*>(s->pixels)[(s->h / 2) * (s->pitch / 4) + s->w / 2];
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    EXPECT_NEAR(r, 200, 8);
    EXPECT_NEAR(g, 30, 8);

    // A click at the top of the window lands on the button there.
    const int ww = 270, wh = 480;  // as asked (it fits any screen)
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = ww / 2;
        e.button.y = wh / 20;
        SDL_PushEvent(&e);
    }
    EXPECT_TRUE(display->PumpEvents());
    EXPECT_EQ(clicked, "exitYes");
    SDL_FreeSurface(s);
    SDL_FreeSurface(raw);
    std::filesystem::remove(file);
    display.reset();
    SDL_Quit();  // lets SDL release the system's display libraries
}

}  // namespace
}  // namespace engine
