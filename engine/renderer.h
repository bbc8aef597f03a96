#pragma once

// Draws a frame's draw list with an SDL renderer: the 1080 x 1920 layout canvas fitted into the
// target (kept in proportion, centred, the rest black). Whole rectangles are texture copies
// (turned about their pivot, tinted); a partial radial fill is a fan of textured triangles.

#include <memory>
#include <string>

#include "engine/draw_list.h"
#include "engine/texture_cache.h"

struct SDL_Renderer;
struct SDL_Texture;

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
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    void Draw(const DrawList& list, const Viewport& vp);
    TextureCache& cache() { return cache_; }

  private:
    void DrawImage(const DrawItem& d, const Viewport& vp);
    void DrawText(const DrawItem& d, const Viewport& vp);

    SDL_Renderer* r_;
    TextureCache cache_;
    SDL_Texture* white_ = nullptr;
};

}  // namespace engine
