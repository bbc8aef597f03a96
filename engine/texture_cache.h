#pragma once

// Textures a renderer keeps between frames: one per sprite (decoded once from the archive or the
// run-time sprites) and one per shaped text (text, font, bold, pixel size, wrap width,
// alignment). Texts are shaped in white and tinted when drawn, so a colour change or a fade
// reuses the texture. Text textures not used for a while are freed, so a ticking timer does not
// pile them up. Each font file is opened once and set to the pixel size a text asks for.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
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
    int tw = 0, th = 0;   // the texture's pixels
    bool linear = false;  // scaled smoothly (else to the nearest pixel)
    uint64_t serial = 0;  // tells textures apart (an address may be taken again)
    bool opaque = false;  // every pixel fully opaque: drawn as a plain copy
    size_t bytes = 0;     // the texture's pixels
    uint64_t lastUsed = 0;
    uint64_t generation = 0;  // of a run-time sprite; 0: from the archive
};

class TextureCache {
  public:
    struct Pending;  // a picture decoding on a thread of its own

    TextureCache(SDL_Renderer* renderer, std::string fontDir);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Null when the archive has no such sprite (logged once per name).
    const CachedTexture* Sprite(std::string_view name);
    const CachedTexture* Text(std::string_view text, std::string_view font, bool bold,
                              int pixelSize, int wrapPixels, TextAlign align);
    // Frees texts unused for `keepFrames` frames; call once per frame.
    void EndFrame(uint64_t keepFrames = 120);
    // Decodes the archive's pictures among `names` that are not decoded yet, side by side (a
    // new screen's pictures do not queue up behind each other).
    void Preload(const std::vector<std::string_view>& names);
    // Starts decoding, on threads of their own, the archive's pictures among `names` that are not
    // decoded yet, and takes in those that have finished. True when all of them can be drawn.
    bool PrepareAsync(const std::vector<std::string_view>& names);
    // Drops every sprite texture (after a new archive is loaded).
    void ForgetSprites();
    // Pixels per layout unit of the target: pictures are decoded no larger than they show
    // (a 1080 x 1920 background is a quarter of its pixels in a 540 x 960 window).
    void SetPixelScale(float scale);
    // Starts decoding `names` from the current archive at `pixelScale`, on threads of their own,
    // before any cache exists (the first screen while its window opens); the first cache drawing
    // at that scale takes them in, another scale drops them.
    static void DecodeAhead(const std::vector<std::string>& names, float pixelScale);
    // Frees the pictures that `inUse` does not name; answers how many, and their bytes.
    std::pair<size_t, size_t> ReleaseSprites(const std::set<std::string>& inUse);
    size_t spriteBytes() const;

    size_t spriteCount() const { return sprites_.size(); }
    size_t textCount() const { return texts_.size(); }
    size_t fontCount() const { return fonts_.size(); }

  private:
    // The font of a file (opened the first time), set to `pixelSize`; null when it cannot open.
    TTF_Font* Font(const std::string& file, int pixelSize);

    // A shaped text's key; looked up with views, kept with copies.
    struct TextKey {
        std::string text, font;
        int pixelSize, wrap, align;
    };
    struct TextKeyView {
        std::string_view text, font;
        int pixelSize, wrap, align;
    };
    struct TextOrder {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const {
            if (a.text != b.text) return a.text < b.text;
            if (a.font != b.font) return a.font < b.font;
            if (a.pixelSize != b.pixelSize) return a.pixelSize < b.pixelSize;
            if (a.wrap != b.wrap) return a.wrap < b.wrap;
            return a.align < b.align;
        }
    };
    struct OpenFont {
        TTF_Font* font = nullptr;
        int pixelSize = 0;
    };

    SDL_Renderer* renderer_;
    std::string fontDir_;
    float pixelScale_ = 1;
    int holder_ = 0;
    uint64_t frame_ = 0;
    const void* archive_ = nullptr;
    std::map<std::string, CachedTexture, std::less<>> sprites_;
    std::map<TextKey, CachedTexture, TextOrder> texts_;
    std::map<std::string, OpenFont, std::less<>> fonts_;
    std::map<std::string, std::unique_ptr<Pending>, std::less<>> pending_;
    const CachedTexture* TakePending(std::string_view name);
    void DropPending();
    // Takes in what DecodeAhead started, at this cache's scale.
    void TakeAhead();
};

}  // namespace engine
