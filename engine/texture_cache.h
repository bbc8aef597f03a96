#pragma once

// Textures a renderer keeps between frames: one per sprite (decoded once from the archive or the
// run-time sprites) and
// one per shaped text (text, font, bold, pixel size, wrap width, alignment). Texts are shaped in
// white and tinted when drawn, so a colour change or a fade reuses the texture. Text textures
// not used for a while are freed, so a ticking timer does not pile them up.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/widgets.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;     // the picture's own size (its texture may be smaller)
    bool opaque = false;  // every pixel fully opaque: drawn as a plain copy
    size_t bytes = 0;     // the texture's pixels
    uint64_t lastUsed = 0;
    uint64_t generation = 0;  // of a run-time sprite; 0: from the archive
};

class TextureCache {
  public:
    TextureCache(SDL_Renderer* renderer, std::string fontDir);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Null when the archive has no such sprite (logged once per name).
    const CachedTexture* Sprite(const std::string& name);
    const CachedTexture* Text(const std::string& text, const std::string& font, bool bold,
                              int pixelSize, int wrapPixels, TextAlign align);
    // Frees texts unused for `keepFrames` frames; call once per frame.
    void EndFrame(uint64_t keepFrames = 120);
    // Decodes the archive's pictures among `names` that are not decoded yet, side by side (a
    // new screen's pictures do not queue up behind each other).
    void Preload(const std::vector<std::string>& names);
    // Starts decoding, on threads of their own, the archive's pictures among `names` that are not
    // decoded yet, and takes in those that have finished. True when all of them can be drawn.
    bool PrepareAsync(const std::vector<std::string>& names);
    // Drops every sprite texture (after a new archive is loaded).
    void ForgetSprites();
    // Pixels per layout unit of the target: pictures are decoded no larger than they show
    // (a 1080 x 1920 background is a quarter of its pixels in a 540 x 960 window).
    void SetPixelScale(float scale);
    // Frees the pictures that `inUse` does not name; answers how many, and their bytes.
    std::pair<size_t, size_t> ReleaseSprites(const std::set<std::string>& inUse);
    size_t spriteBytes() const;

    size_t spriteCount() const { return sprites_.size(); }
    size_t textCount() const { return texts_.size(); }

  private:
    TTF_Font* Font(const std::string& file, int pixelSize);

    SDL_Renderer* renderer_;
    std::string fontDir_;
    float pixelScale_ = 1;
    int holder_ = 0;
    uint64_t frame_ = 0;
    const void* archive_ = nullptr;
    std::map<std::string, CachedTexture> sprites_;
    using TextKey = std::tuple<std::string, std::string, int, int, int>;
    std::map<TextKey, CachedTexture> texts_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    struct Pending;  // a picture decoding on a thread of its own
    std::map<std::string, std::unique_ptr<Pending>> pending_;
    const CachedTexture* TakePending(const std::string& name);
    void DropPending();
};

}  // namespace engine
