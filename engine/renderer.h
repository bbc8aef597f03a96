#pragma once

// Draws a frame's draw list with an SDL renderer: the 1080 x 1920 layout canvas fitted into the
// target (kept in proportion, centred, the rest black). Whole rectangles are texture copies
// (turned about their pivot, tinted); a partial radial fill is a fan of textured triangles.
//
// The still part of a frame is kept: the longest run of items from the bottom that looked the
// same in the frame before is drawn once into a layer texture, and the frames after copy the
// layer and draw only the items above it, as long as that run stays the same. A running table
// so redraws its tokens, ring and texts, not the board under them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // Starts decoding the frame's new pictures in the background; true when all can be drawn.
    bool PicturesReady(const DrawList& list);
    // Items of the last frame drawn from the kept layer rather than one by one.
    size_t layerItems() const { return layerUsed_; }
    // Keeping the still part can be turned off (benchmarks compare both).
    void SetKeepLayer(bool on) { keepLayer_ = on; }

  private:
    void DrawItems(const DrawList& list, const Viewport& vp, size_t from, size_t to);
    void DrawImage(const DrawItem& d, const Viewport& vp);
    void DrawText(const DrawItem& d, const Viewport& vp);
    std::vector<uint64_t> ItemKeys(const DrawList& list);
    bool BakeLayer(const DrawList& list, const Viewport& vp, size_t count);

    SDL_Renderer* r_;
    TextureCache cache_;
    SDL_Texture* white_ = nullptr;
    bool keepLayer_ = true;
    SDL_Texture* layer_ = nullptr;
    int layerW_ = 0, layerH_ = 0;
    std::vector<uint64_t> layerKeys_;  // the items the layer holds
    std::vector<uint64_t> lastKeys_;   // every item of the frame before
    size_t layerUsed_ = 0;
};

}  // namespace engine
