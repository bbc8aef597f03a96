#pragma once

// Draws a frame's draw list with an SDL renderer: the 1080 x 1920 layout canvas fitted into the
// target (kept in proportion, centred, the rest black). Whole rectangles are texture copies
// (turned about their pivot, tinted); a partial radial fill is a fan of textured triangles.
//
// The still part of a frame is kept: the longest run of items from the bottom that looked the
// same in the frame before is drawn once into a layer texture, and the frames after copy the
// layer and draw only the items above it, as long as that run stays the same. A running table
// so redraws its tokens, ring and texts, not the board under them.
//
// A target that keeps its pixels from one frame to the next (the software window's surface, an
// offscreen surface) is drawn again only where the picture changed: the rectangles of the items
// above the layer that moved, changed, came or went are found by comparing the frame with the
// one drawn before; each rectangle grows until every item that touches it lies inside it, and
// gets the layer's pixels and those items again, cut at its edges. An item is so always drawn
// whole, and the pixels come out as a full redraw draws them.

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw_list.h"
#include "engine/texture_cache.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Color;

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

namespace detail {
struct Frame;  // an item's rectangle in its own axes, placed in the target
}

// A rectangle of target pixels: x0 <= x < x1, y0 <= y < y1.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    long Area() const { return Empty() ? 0 : long(x1 - x0) * long(y1 - y0); }
};

class Renderer {
  public:
    Renderer(SDL_Renderer* r, std::string fontDir);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    // Draws the frame. `kept`: the target still holds what this renderer drew last, and only
    // the changes are drawn.
    void Draw(const DrawList& list, const Viewport& vp, bool kept = false);
    // Where the last Draw changed the target (all of it after a full draw).
    const std::vector<PixelRect>& damage() const { return damage_; }
    bool lastDrawWasFull() const { return full_; }
    // The target lost its pixels (a new surface, a picture read back): draw it all next time.
    void Invalidate() { drawnBefore_ = false; }
    TextureCache& cache() { return cache_; }
    // Starts decoding the frame's new pictures in the background; true when all can be drawn.
    bool PicturesReady(const DrawList& list);
    // Items of the last frame drawn from the kept layer rather than one by one.
    size_t layerItems() const { return layerUsed_; }
    // Pictures kept scaled to the sizes they were drawn at.
    size_t scaledCopies() const { return scaled_.size(); }
    // Keeping the still part, and the pictures scaled to the size they show, can be turned off
    // (benchmarks and tests compare with every item drawn by SDL every frame).
    void SetKeepLayer(bool on) { keepLayer_ = on; }

  private:
    // What one item needs to be drawn: its texture and the pixels it may touch.
    struct Prepared {
        const CachedTexture* texture = nullptr;
        PixelRect reach;  // within the canvas and its clip rectangle; empty: draws nothing
        PixelRect clip;   // the canvas, cut by the item's clip rectangle
        // Drawn cut at any rectangle, it draws there what it draws whole: a plain rectangle,
        // a picture copied pixel for pixel (at its own size or from its scaled copy).
        bool exact = false;
    };
    void DrawItems(const DrawList& list, const Viewport& vp, size_t from, size_t to,
                   const PixelRect* region);
    void DrawOne(const DrawItem& d, const Prepared& p, const Viewport& vp);
    void DrawImage(const DrawItem& d, const CachedTexture* tex, const Viewport& vp);
    // A whole rectangle of `tex` (the plain white one when null) at `f`.
    void Copy(const CachedTexture* tex, const detail::Frame& f, const SDL_Color& col, bool opaque);
    // Whether Copy draws `tex` at `f` pixel for pixel (plain, at its own size, or scaled once).
    bool CopiesExactly(const CachedTexture* tex, const detail::Frame& f, const SDL_Color& col,
                       bool opaque, const PixelRect& itemClip) const;
    // Whether a copy of `tex` scaled once draws what SDL draws when it scales it itself.
    bool ScalesOnce(const CachedTexture& tex, const SDL_Color& col, bool opaque) const;
    // `tex` scaled to w x h pixels once, as SDL scales it when it draws it at that size.
    SDL_Texture* Scaled(const CachedTexture& tex, int w, int h);
    void DropUnusedScaled();
    void DrawText(const DrawItem& d, const CachedTexture* tex, const Viewport& vp);
    void Prepare(const DrawList& list, const Viewport& vp, size_t from);
    std::vector<uint64_t> ItemKeys(const DrawList& list);
    bool BakeLayer(const DrawList& list, const Viewport& vp, size_t count);
    std::vector<PixelRect> Changes(const std::vector<uint64_t>& keys, size_t from) const;
    void Grow(std::vector<PixelRect>& rects) const;

    SDL_Renderer* r_;
    TextureCache cache_;
    CachedTexture white_;
    // Software drawing scales a picture every time it draws it at another size than its own,
    // into a buffer made for that copy. The pictures above the layer, drawn again and again,
    // are scaled once to the size they show at and copied from there pixel for pixel.
    bool software_ = false;
    bool reuseScaled_ = false;  // drawing the items above the layer
    PixelRect clipNow_;         // the clip rectangle in force
    PixelRect itemClip_;        // that of the item being drawn, as a full draw cuts it
    struct ScaledKey {
        uint64_t serial;
        int w, h;
        auto operator<=>(const ScaledKey&) const = default;
    };
    struct ScaledTexture {
        SDL_Texture* texture = nullptr;
        uint64_t lastUsed = 0;
    };
    std::map<ScaledKey, ScaledTexture> scaled_;
    uint64_t frame_ = 0;
    bool keepLayer_ = true;
    SDL_Texture* layer_ = nullptr;
    int layerW_ = 0, layerH_ = 0;
    uint64_t layerGeneration_ = 0;     // counts the layers baked
    std::vector<uint64_t> layerKeys_;  // the items the layer holds
    std::vector<uint64_t> lastKeys_;   // every item of the frame before
    size_t layerUsed_ = 0;
    std::vector<Prepared> prepared_;  // of this frame's items from the layer's end
    // The frame drawn last, above its layer: what a kept target shows there.
    bool drawnBefore_ = false;
    uint64_t drawnLayer_ = 0;
    size_t drawnFrom_ = 0;
    int drawnW_ = 0, drawnH_ = 0;
    std::vector<uint64_t> drawnKeys_;
    std::vector<PixelRect> drawnReach_;
    std::vector<PixelRect> damage_;
    bool full_ = true;
};

}  // namespace engine
