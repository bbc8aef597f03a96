#pragma once

// Draws a frame's draw list with an SDL renderer: the 1080 x 1920 layout canvas fitted into the
// target (kept in proportion, centred, the rest black). Every item is drawn as textured
// triangles, so turns, tints, fades and radial fills all take the same path.

#include <memory>
#include <string>

#include "engine/draw_list.h"
#include "engine/texture_cache.h"

struct SDL_Renderer;

namespace engine {

// Where the layout canvas lands in a target of w x h pixels.
struct Viewport {
    float scale = 1;  // pixels per layout unit
    float offX = 0, offY = 0;
    int w = 0, h = 0;
    static Viewport Fit(int w, int h);
    void ToPixels(float lx, float ly, float& px, float& py) const;
    void ToLayout(float px, float py, float& lx, float& ly) const;
};

class Renderer {
  public:
    Renderer(SDL_Renderer* r, std::string fontDir);
    void Draw(const DrawList& list, const Viewport& vp);
    TextureCache& cache() { return cache_; }

  private:
    void DrawImage(const DrawItem& d, const Viewport& vp);
    void DrawText(const DrawItem& d, const Viewport& vp);

    SDL_Renderer* r_;
    TextureCache cache_;
};

}  // namespace engine
