// The window and offscreen back ends.

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/display.h"
#include "engine/draw_list.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/wakeup.h"
#include "engine/world.h"

namespace engine {

namespace {

SDL_Surface* NewSurface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

// Whether the machine has a GPU that OpenGL can draw with (a DRI render node). Without one, Mesa
// rasterises OpenGL on the CPU, and SDL's own software renderer draws the same pictures with a
// fraction of that CPU and opens some 100 ms sooner.
bool HasRenderNode() {
#if defined(__linux__)
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

// The idle frame loop sleeps on the window's event queue: a tap, a key or a window event ends
// the sleep as a notification does (by an event of its own, ignored by the input).
std::atomic<Uint32> gWakeEvent{0};

void SleepOnEvents(std::chrono::steady_clock::time_point deadline) {
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() > 0) SDL_WaitEventTimeout(nullptr, int(left.count()));
}

void WakeFromEvents() {
    SDL_Event e{};
    e.type = gWakeEvent.load(std::memory_order_relaxed);
    if (e.type != 0 && e.type != Uint32(-1)) SDL_PushEvent(&e);
}

bool SavePng(SDL_Surface* s, const std::string& path) {
    if (IMG_SavePNG(s, path.c_str()) != 0) {
        log::Error("screenshot \"{}\" not written: {}", path, IMG_GetError());
        return false;
    }
    log::Info("screenshot written: {}", path);
    return true;
}

class OffscreenDisplay : public Display {
  public:
    OffscreenDisplay(World& world, const DisplayOptions& opts, SDL_Surface* s, SDL_Renderer* r)
        : Display(world, opts), surface_(s), sdl_(r), renderer_(r, fontDir()) {}
    ~OffscreenDisplay() override {
        SDL_DestroyRenderer(sdl_);
        SDL_FreeSurface(surface_);
    }
    const char* kind() const override { return "offscreen"; }

    void Render() override { Draw(); }
    bool SaveScreenshot(const std::string& path) override {
        Draw();
        return SavePng(surface_, path);
    }

  private:
    void Draw() {
        DrawList& list = list_;
        BuildDrawList(world_, list);
        uint64_t sig = list.Signature();
        // A screenshot of an unchanged frame reads the surface as it is.
        if (drawnOnce_ && sig == lastSignature_) return;
        // The surface keeps its pixels: only what changed is drawn again.
        renderer_.Draw(list, Viewport::Fit(surface_->w, surface_->h), true);
        lastSignature_ = sig;
        drawnOnce_ = true;
        ++framesDrawn_;
    }

    SDL_Surface* surface_;
    SDL_Renderer* sdl_;
    Renderer renderer_;
    DrawList list_;  // this frame's, its storage kept from frame to frame
    uint64_t lastSignature_ = 0;
    bool drawnOnce_ = false;
};

class WindowDisplay : public Display {
  public:
    WindowDisplay(World& world, const DisplayOptions& opts, SDL_Window* w, SDL_Renderer* r)
        : Display(world, opts), window_(w), sdl_(r), renderer_(r, fontDir()) {
        SDL_RendererInfo info;
        software_ = SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
        if (gWakeEvent.load() == 0) gWakeEvent.store(SDL_RegisterEvents(1));
        wakeup::SetIdleSleeper({SleepOnEvents, WakeFromEvents});
    }
    ~WindowDisplay() override {
        wakeup::SetIdleSleeper({});
        SDL_DestroyRenderer(sdl_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    const char* kind() const override { return "window"; }

    bool PumpEvents() override {
        SDL_Event e;
        Viewport vp = InputViewport();
        while (SDL_PollEvent(&e)) {
            InputRouter::Result r = input_.Handle(e, vp);
            quit_ = quit_ || r.quit;
            dirty_ = dirty_ || r.redraw;
            if (r.redraw) vp = InputViewport();
        }
        input_.Tick(vp);
        return !quit_;
    }

    void Render() override { Draw(nullptr); }

    bool SaveScreenshot(const std::string& path) override {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        SDL_Surface* s = NewSurface(w, h);
        if (!s) return false;
        dirty_ = true;
        Draw(s);
        bool ok = SavePng(s, path);
        SDL_FreeSurface(s);
        return ok;
    }

  private:
    // Pointer events come in window points, which differ from drawn pixels on dense screens.
    Viewport InputViewport() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return Viewport::Fit(w, h);
    }

    Viewport CurrentViewport() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        return Viewport::Fit(w, h);
    }

    // Draws (unless nothing changed), copies the pixels into `capture` when given, presents.
    void Draw(SDL_Surface* capture) {
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler glDriver;  // the GL driver allocates lazily on first use
#endif
        DrawList& list = list_;
        BuildDrawList(world_, list);
        uint64_t sig = list.Signature();
        if (!dirty_ && !capture && sig == lastSignature_) return;
        // A new screen's pictures decode in the background while the window keeps the last
        // picture (for a few frames at most), so that no frame of a switch waits for them.
        auto now = std::chrono::steady_clock::now();
        if (!capture && framesDrawn_ > 0 && !renderer_.PicturesReady(list)) {
            if (!holding_) holdStart_ = now;
            holding_ = true;
            if (now - holdStart_ < kLongestHold) return;
        }
        holding_ = false;
        // The software renderer draws into the window's own surface, which keeps its pixels
        // until a window event (a new size, an expose) may have taken them: then, and for a
        // picture read back, everything is drawn.
        if (dirty_ || capture) renderer_.Invalidate();
        renderer_.Draw(list, CurrentViewport(), software_);
        if (capture)
            SDL_RenderReadPixels(sdl_, nullptr, capture->format->format, capture->pixels,
                                 capture->pitch);
        if (software_ && !renderer_.lastDrawWasFull()) {
            // Only the changed rectangles go to the screen.
            std::vector<SDL_Rect> rects;
            for (const PixelRect& r : renderer_.damage())
                rects.push_back({r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
            SDL_RenderFlush(sdl_);
            if (!rects.empty())
                SDL_UpdateWindowSurfaceRects(window_, rects.data(), int(rects.size()));
        } else {
            SDL_RenderPresent(sdl_);
        }
        lastSignature_ = sig;
        dirty_ = false;
        ++framesDrawn_;
    }

    SDL_Window* window_;
    SDL_Renderer* sdl_;
    Renderer renderer_;
    DrawList list_;  // this frame's, its storage kept from frame to frame
    static constexpr std::chrono::milliseconds kLongestHold{300};
    uint64_t lastSignature_ = 0;
    bool dirty_ = true;
    bool software_ = false;
    bool quit_ = false;
    bool holding_ = false;
    std::chrono::steady_clock::time_point holdStart_;
    InputRouter input_{world_};
};

}  // namespace

std::unique_ptr<Display> CreateOffscreenDisplay(World& world, const DisplayOptions& opts) {
    SDL_Surface* s = NewSurface(opts.width, opts.height);
    if (!s) {
        log::Error("offscreen surface not made: {}", SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        log::Error("software renderer not made: {}", SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    return std::make_unique<OffscreenDisplay>(world, opts, s, r);
}

std::unique_ptr<Display> CreateWindowDisplay(World& world, const DisplayOptions& opts) {
#if defined(__SANITIZE_ADDRESS__)
    // The system's display libraries (D-Bus, the GL driver) keep what they allocate while the
    // display opens for the life of the process; the leak checker is not told about those.
    __lsan::ScopedDisabler systemLibraries;
#endif
    // SDL_RENDER_DRIVER, when set, chooses the renderer; else the GPU's when there is one.
    const bool software = !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && !HasRenderNode();
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log::Error("no display: {}", SDL_GetError());
        return nullptr;
    }
    // Fit a portrait window into the screen.
    int w = opts.width, h = opts.height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h * 9 / 10) {
        h = usable.h * 9 / 10;
        w = h * 9 / 16;
    }
    SDL_Window* win =
        SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!win) {
        log::Error("window not opened: {}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Art is drawn smaller or larger than its pixels: smooth it.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_Renderer* r = software ? nullptr : SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        log::Error("renderer not made: {}", SDL_GetError());
        SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) == 0) log::Info("window opened ({})", info.name);
    SDL_StartTextInput();
    return std::make_unique<WindowDisplay>(world, opts, win, r);
}

void DecodePicturesAhead(World& world, const DisplayOptions& opts) {
    std::vector<std::string> names;
    for (const DrawItem& d : BuildDrawList(world).items)
        if (d.kind == DrawKind::Image && !d.sprite.empty()) names.emplace_back(d.sprite);
    TextureCache::DecodeAhead(names, Viewport::Fit(opts.width, opts.height).scale);
}

bool RenderWorldToPng(World& world, const DisplayOptions& opts, const std::string& path) {
    auto d = CreateOffscreenDisplay(world, opts);
    return d && d->SaveScreenshot(path);
}

}  // namespace engine
