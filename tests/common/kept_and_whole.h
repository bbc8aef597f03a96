#pragma once

// The same frames into two software surfaces: one kept and drawn again only where it changed, one
// drawn whole every frame with nothing kept. A frame drawn in part must come out as drawn whole.

#include <SDL.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/draw_list.h"
#include "engine/renderer.h"
#include "engine/world.h"

namespace testing_support {

struct KeptAndWhole {
    int w, h;
    SDL_Surface* kept;
    SDL_Surface* whole;
    SDL_Renderer* keptSdl;
    SDL_Renderer* wholeSdl;
    std::unique_ptr<engine::Renderer> changes, everything;
    int partialFrames = 0;

    // `quality`: how pictures scale ("linear" in a window, "nearest" offscreen).
    KeptAndWhole(int width, int height, const std::string& fontDir, const char* quality = "linear")
        : w(width),
          h(height),
          kept(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          whole(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888)),
          keptSdl(SDL_CreateSoftwareRenderer(kept)),
          wholeSdl(SDL_CreateSoftwareRenderer(whole)) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, quality);
        changes = std::make_unique<engine::Renderer>(keptSdl, fontDir);
        everything = std::make_unique<engine::Renderer>(wholeSdl, fontDir);
        everything->SetKeepLayer(false);
    }
    ~KeptAndWhole() {
        SDL_ResetHint(SDL_HINT_RENDER_SCALE_QUALITY);
        changes.reset();
        everything.reset();
        SDL_DestroyRenderer(keptSdl);
        SDL_DestroyRenderer(wholeSdl);
        SDL_FreeSurface(kept);
        SDL_FreeSurface(whole);
    }
    KeptAndWhole(const KeptAndWhole&) = delete;
    KeptAndWhole& operator=(const KeptAndWhole&) = delete;

    // The first row that differs, or -1.
    int Draw(engine::World& world) {
        engine::DrawList list = engine::BuildDrawList(world);
        engine::Viewport vp = engine::Viewport::Fit(w, h);
        changes->Draw(list, vp, true);
        everything->Draw(list, vp);
        SDL_RenderFlush(keptSdl);
        SDL_RenderFlush(wholeSdl);
        if (!changes->lastDrawWasFull()) ++partialFrames;
        for (int y = 0; y < h; ++y)
            if (std::memcmp(static_cast<Uint8*>(kept->pixels) + y * kept->pitch,
                            static_cast<Uint8*>(whole->pixels) + y * whole->pitch, w * 4))
                return y;
        return -1;
    }
};

}  // namespace testing_support
