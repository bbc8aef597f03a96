/*
 * Turns encoded pictures and strings into SDL textures and keeps them by key until they are
 * released or go stale. Decoding to pixels may run on any thread; the archive is read and textures
 * are made on the thread that calls the cache. A picture decoding in the background waits in
 * `pending_`, then is uploaded and moves to `sprites_`; shaped texts live in `texts_`. Jobs from
 * DecodeAhead wait in one process-wide store until a cache's Preload or PrepareAsync takes them. A
 * new archive or pixel scale empties the sprites, jobs included, but leaves texts and fonts alone.
 */
#include "engine/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <set>
#include <vector>

#include "engine/asset_archive.h"
#include "engine/asset_release.h"
#include "engine/log.h"
#include "engine/runtime_sprites.h"
#include "engine/wakeup.h"

namespace engine {

namespace {

// Reads each pixel as 32 bits with alpha in the top byte, so the surface must already be ARGB8888.
// Rows are found through `pitch`, since a row may be padded beyond its width. The first pixel
// below 0xFF ends the search.
bool AllOpaque(const SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                          size_t(y) * size_t(s->pitch));
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xFF) return false;
    }
    return true;
}

// Pixels of a picture, decoded on any thread; the texture is made on the renderer's.
struct Decoded {
    // Owned by whoever holds the result: there is no destructor, so it must go to Upload or be
    // freed by hand. Null when decoding failed.
    SDL_Surface* s = nullptr;
    int w = 0, h = 0;  // the picture's own size
    bool opaque = false;
};

// Decodes PNG or JPEG bytes at most `scale` times the picture's pixels.
Decoded DecodePixels(const std::vector<uint8_t>& bytes, float scale) {
    Decoded t;
    // Reads straight from `bytes` without a copy, so they must stay in place until the load
    // returns; the 1 passed to IMG_Load_RW closes the stream.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    // Both the linear stretch and AllOpaque need this one 32-bit format. If the conversion fails,
    // `s` becomes null and an empty result goes back.
    if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        s = argb;
    }
    if (s) {
        t.w = s->w;
        t.h = s->h;
        int tw = std::max(1, int(std::lround(s->w * scale)));
        int th = std::max(1, int(std::lround(s->h * scale)));
        // Shrinks only when both sides get smaller. A 3 x 1 picture at 0.25 rounds to 1 x 0, is
        // raised to 1 x 1, and keeps its full size because its height did not shrink. If the
        // stretch fails, the full-size pixels are used instead.
        if (tw < s->w && th < s->h) {
            SDL_Surface* small =
                SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888);
            if (small && SDL_SoftStretchLinear(s, nullptr, small, nullptr) == 0) {
                SDL_FreeSurface(s);
                s = small;
            } else if (small) {
                SDL_FreeSurface(small);
            }
        }
        t.opaque = AllOpaque(s);
        t.s = s;
    }
    return t;
}

// The mode starts as nearest, so a null texture or a failed query answers false.
bool ScalesSmoothly(SDL_Texture* t) {
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    return t && SDL_GetTextureScaleMode(t, &mode) == 0 && mode != SDL_ScaleModeNearest;
}

// The counter is not atomic, so textures must be numbered on one thread. The first number is 1,
// which leaves 0 for an entry that was never uploaded.
uint64_t NextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

// The texture of decoded pixels (which it frees); null texture when they did not decode.
CachedTexture Upload(SDL_Renderer* r, Decoded d, const std::string& name) {
    CachedTexture t;
    t.serial = NextSerial();
    if (d.s) {
        t.w = d.w;
        t.h = d.h;
        t.tw = d.s->w;
        t.th = d.s->h;
        t.opaque = d.opaque;
        t.texture = SDL_CreateTextureFromSurface(r, d.s);
        t.linear = ScalesSmoothly(t.texture);
        // Four bytes a pixel of the possibly shrunken surface, not of the picture's own size: 540
        // x 960 counts as 2,073,600.
        t.bytes = size_t(d.s->w) * size_t(d.s->h) * 4;
        SDL_FreeSurface(d.s);
    }
    if (t.texture)
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    else
        log::Error("sprite \"{}\" not decoded: {}", name, IMG_GetError());
    return t;
}

CachedTexture Decode(SDL_Renderer* r, const std::vector<uint8_t>& bytes, const std::string& name,
                     float scale) {
    return Upload(r, DecodePixels(bytes, scale), name);
}

}  // namespace

// Kept behind a unique_ptr because the job holds a reference to `bytes`: the pointer can move
// between maps while the bytes stay where they are. Destroying the future does not free the
// decoded surface, so the result has to be fetched first.
struct TextureCache::Pending {
    AssetArchive::Bytes
        bytes;  // outlives the job: the future below is destroyed (and waited) first
    std::future<Decoded> job;
};

TextureCache::TextureCache(SDL_Renderer* renderer, std::string fontDir)
    : renderer_(renderer), fontDir_(std::move(fontDir)) {
    if (!TTF_WasInit() && TTF_Init() != 0) log::Error("fonts unavailable: {}", TTF_GetError());
    // The decoders load here, once, before pictures decode on several threads.
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // The callback captures `this`, so the destructor must take the holder out again.
    holder_ = assets::AddHolder([this](const std::set<std::string>& inUse) {
        auto [count, bytes] = ReleaseSprites(inUse);
        return assets::Released{count, bytes};
    });
}

namespace {

// What DecodeAhead started, waiting for a cache to take it.
struct Ahead {
    AssetArchive* archive = nullptr;
    float scale = 0;
    std::map<std::string, std::unique_ptr<TextureCache::Pending>, std::less<>> pictures;
};

Ahead& Early() {
    static Ahead ahead;
    return ahead;
}

}  // namespace

void TextureCache::DecodeAhead(const std::vector<std::string>& names, float pixelScale) {
    AssetArchive* archive = AssetArchive::Current();
    if (!archive) return;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);  // once, before decoders run on several threads
    Ahead& ahead = Early();
    ahead.archive = archive;
    // Capped just as SetPixelScale caps it, so that TakeAhead compares like with like.
    ahead.scale = std::min(pixelScale, 1.0f);
    for (const std::string& name : names) {
        if (name.empty() || ahead.pictures.count(name) || !archive->HasSprite(name) ||
            runtime_sprites::Find(name))
            continue;
        auto bytes = archive->SpriteData(name);
        if (!bytes) continue;
        auto p = std::make_unique<Pending>();
        p->bytes = std::move(*bytes);
        p->job = std::async(std::launch::async, [&data = p->bytes, scale = ahead.scale] {
            Decoded d = DecodePixels(data, scale);
            wakeup::Notify();
            return d;
        });
        ahead.pictures.emplace(name, std::move(p));
    }
}

// Moves the early jobs into `pending_` if they were made from the current archive at nearly this
// cache's scale: 0.5 accepts 0.505 but not 0.52. The others, and names already known here, are
// waited for and freed, so this can block until their decodes end.
void TextureCache::TakeAhead() {
    Ahead& ahead = Early();
    if (ahead.pictures.empty()) return;
    const bool fits =
        ahead.archive == AssetArchive::Current() && std::abs(ahead.scale - pixelScale_) < 0.01f;
    for (auto& [name, p] : ahead.pictures) {
        if (fits && !sprites_.count(name) && !pending_.count(name))
            pending_.emplace(name, std::move(p));
        else if (Decoded d = p->job.get(); d.s)
            SDL_FreeSurface(d.s);
    }
    ahead.pictures.clear();
}

// Waits for the decodes on their way and drops their pixels.
void TextureCache::DropPending() {
    for (auto& [name, p] : pending_)
        if (Decoded d = p->job.get(); d.s) SDL_FreeSurface(d.s);
    pending_.clear();
}

// Jobs are finished first, and the holder is removed before the textures go, so that no release
// request reaches a cache half torn down. The renderer must still exist at this point.
TextureCache::~TextureCache() {
    DropPending();
    assets::RemoveHolder(holder_);
    for (auto& [k, t] : sprites_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [k, t] : texts_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    for (auto& [k, f] : fonts_)
        if (f.font) TTF_CloseFont(f.font);
}

void TextureCache::SetPixelScale(float scale) {
    // Pictures are never decoded larger than their own pixels.
    scale = std::min(scale, 1.0f);
    // Small changes keep the textures, since every real one makes all pictures decode again. After
    // the cap, going from 1.5 to 2 is no change at all.
    if (std::abs(scale - pixelScale_) < 0.01f) return;
    pixelScale_ = scale;
    ForgetSprites();
}

// Covers run-time sprites as well as the archive's, but not jobs still in `pending_`. Pointers
// that Sprite returned for the freed names are invalid afterwards.
std::pair<size_t, size_t> TextureCache::ReleaseSprites(const std::set<std::string>& inUse) {
    size_t count = 0, bytes = 0;
    for (auto it = sprites_.begin(); it != sprites_.end();) {
        // A name that never decoded stays, so that its error is not logged again.
        if (inUse.count(it->first) || !it->second.texture) {
            ++it;
            continue;
        }
        SDL_DestroyTexture(it->second.texture);
        ++count;
        bytes += it->second.bytes;
        it = sprites_.erase(it);
    }
    return {count, bytes};
}

size_t TextureCache::spriteBytes() const {
    size_t bytes = 0;
    for (const auto& [name, t] : sprites_) bytes += t.bytes;
    return bytes;
}

// Jobs go too, because their pixels belong to the old archive or scale. Names that failed are
// forgotten as well, so they get another try.
void TextureCache::ForgetSprites() {
    DropPending();
    for (auto& [k, t] : sprites_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    sprites_.clear();
}

// Blocks until the decode is done, so a sprite drawn too early waits instead of being missing. A
// failed decode is stored with a null texture, which keeps it from being started again.
const CachedTexture* TextureCache::TakePending(std::string_view name) {
    auto it = pending_.find(name);
    if (it == pending_.end()) return nullptr;
    CachedTexture t = Upload(renderer_, it->second->job.get(), std::string(name));
    pending_.erase(it);
    auto& slot = sprites_[std::string(name)] = t;
    return slot.texture ? &slot : nullptr;
}

// Meant to be called repeatedly: one call starts a job and answers false, a later one finds it
// finished, uploads it and can answer true. Names the archive lacks, run-time sprites and failed
// decodes do not hold the answer back.
bool TextureCache::PrepareAsync(const std::vector<std::string_view>& names) {
    AssetArchive* archive = AssetArchive::Current();
    if (!archive) return true;
    if (archive != archive_) {
        ForgetSprites();
        archive_ = archive;
    }
    // Must follow the archive check, since ForgetSprites would drop the jobs taken in here.
    TakeAhead();
    bool ready = true;
    for (std::string_view view : names) {
        if (view.empty() || sprites_.find(view) != sprites_.end()) continue;
        if (auto it = pending_.find(view); it != pending_.end()) {
            // A wait of zero only asks whether the job is done, so this call does not stall on a
            // decode.
            if (it->second->job.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                TakePending(view);
            else
                ready = false;
            continue;
        }
        const std::string name(view);
        if (!archive->HasSprite(name) || runtime_sprites::Find(name)) continue;
        auto bytes = archive->SpriteData(name);  // the archive is read on this thread only
        if (!bytes) continue;
        auto p = std::make_unique<Pending>();
        p->bytes = std::move(*bytes);
        float scale = pixelScale_;
        p->job = std::async(std::launch::async, [&data = p->bytes, scale] {
            Decoded d = DecodePixels(data, scale);
            wakeup::Notify();  // a window holding its last picture may draw the new one
            return d;
        });
        pending_.emplace(name, std::move(p));
        ready = false;
    }
    return ready;
}

void TextureCache::Preload(const std::vector<std::string_view>& names) {
    AssetArchive* archive = AssetArchive::Current();
    if (!archive) return;
    if (archive != archive_) {
        ForgetSprites();
        archive_ = archive;
    }
    TakeAhead();
    // The archive is read here (it is not to be shared between threads); the pixels decode
    // side by side, one thread per picture beyond the first.
    std::vector<std::pair<std::string, AssetArchive::Bytes>> todo;
    // Drops names listed twice, which would otherwise be read and decoded twice.
    std::set<std::string_view> seen;
    for (std::string_view view : names) {
        if (view.empty() || sprites_.find(view) != sprites_.end() ||
            pending_.find(view) != pending_.end() || !seen.insert(view).second)
            continue;
        const std::string name(view);
        if (!archive->HasSprite(name) || runtime_sprites::Find(name)) continue;
        if (auto bytes = archive->SpriteData(name)) todo.emplace_back(name, std::move(*bytes));
    }
    if (todo.size() < 2) return;  // one picture decodes as well when it is drawn
    std::vector<std::future<Decoded>> pending;
    float scale = pixelScale_;
    for (size_t i = 1; i < todo.size(); ++i)
        pending.push_back(std::async(std::launch::async, [&bytes = todo[i].second, scale] {
            return DecodePixels(bytes, scale);
        }));
    sprites_.emplace(todo[0].first,
                     Upload(renderer_, DecodePixels(todo[0].second, scale), todo[0].first));
    // Job i - 1 belongs to picture i, because picture 0 was decoded on this thread. Each get()
    // waits for its job, and the uploads stay on this thread.
    for (size_t i = 1; i < todo.size(); ++i)
        sprites_.emplace(todo[i].first, Upload(renderer_, pending[i - 1].get(), todo[i].first));
}

const CachedTexture* TextureCache::Sprite(std::string_view name) {
    // A picture that came at run time.
    if (auto rt = runtime_sprites::Find(name)) {
        auto it = sprites_.find(name);
        if (it != sprites_.end() && it->second.generation == rt->generation)
            return it->second.texture ? &it->second : nullptr;
        if (it != sprites_.end() && it->second.texture) SDL_DestroyTexture(it->second.texture);
        std::string key(name);
        CachedTexture t = Decode(renderer_, *rt->bytes, key, pixelScale_);
        t.generation = rt->generation;
        auto& slot = sprites_[key] = t;
        return slot.texture ? &slot : nullptr;
    }
    AssetArchive* archive = AssetArchive::Current();
    if (archive != archive_) {
        ForgetSprites();
        archive_ = archive;
    }
    auto it = sprites_.find(name);
    if (it != sprites_.end() && it->second.generation != 0) {
        // A run-time picture that was released: look again in the archive.
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        sprites_.erase(it);
        it = sprites_.end();
    }
    if (it == sprites_.end() && pending_.find(name) != pending_.end()) return TakePending(name);
    if (it == sprites_.end()) {
        std::string key(name);
        CachedTexture t;
        if (!archive)
            log::Error("sprite \"{}\": no asset archive loaded", key);
        else if (auto bytes = archive->SpriteData(key))
            t = Decode(renderer_, *bytes, key, pixelScale_);
        // Stored even without a texture, so a missing sprite is not looked up again on each draw.
        // Map entries do not move, so the returned pointer holds until this entry is replaced,
        // released or forgotten.
        it = sprites_.emplace(std::move(key), t).first;
    }
    return it->second.texture ? &it->second : nullptr;
}

TTF_Font* TextureCache::Font(const std::string& file, int pixelSize) {
    auto it = fonts_.find(file);
    if (it == fonts_.end()) {
        std::string path = fontDir_ + "/" + file;
        TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
        if (!f) log::Error("font \"{}\" not opened: {}", path, TTF_GetError());
        // A font that failed to open is stored as null, so it is tried and logged once.
        it = fonts_.emplace(file, OpenFont{f, pixelSize}).first;
    }
    OpenFont& open = it->second;
    // One font object serves all sizes of its file, so texts alternating between 24 and 32 pixels
    // resize it each time they are shaped. After a failed resize the old size stays recorded and
    // the next call tries again.
    if (open.font && open.pixelSize != pixelSize) {
        if (TTF_SetFontSize(open.font, pixelSize) != 0) {
            log::Error("font \"{}\" not set to {} px: {}", file, pixelSize, TTF_GetError());
            return nullptr;
        }
        open.pixelSize = pixelSize;
    }
    return open.font;
}

const CachedTexture* TextureCache::Text(std::string_view text, std::string_view font, bool bold,
                                        int pixelSize, int wrapPixels, TextAlign align) {
    std::string_view file = font;
    // Only this font has a bold counterpart here; for others `bold` changes nothing. The key holds
    // the resulting file name, which is why it needs no bold flag.
    if (bold && file == "DejaVuSans.ttf") file = "DejaVuSans-Bold.ttf";
    TextKeyView view{text, file, pixelSize, wrapPixels, static_cast<int>(align)};
    auto it = texts_.find(view);
    if (it == texts_.end()) {
        CachedTexture t;
        std::string shaped(text);
        if (TTF_Font* f = Font(std::string(file), pixelSize)) {
            // Alignment is a state of the shared font, so it is set anew before each text is
            // shaped.
            TTF_SetFontWrappedAlign(f, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                       : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                   : TTF_WRAPPED_ALIGN_CENTER);
            int oneLine = 0;
            TTF_SizeUTF8(f, shaped.c_str(), &oneLine, nullptr);
            // Wraps on a line break or when the single line is too wide: 200 pixels against a
            // limit of 150. The limit passed on is at least 1, because SDL_ttf takes 0 as breaking
            // only at line breaks, and a negative number would turn into a huge unsigned one.
            bool wrap = shaped.find('\n') != std::string::npos || oneLine > wrapPixels;
            SDL_Color white{255, 255, 255, 255};
            SDL_Surface* s =
                wrap ? TTF_RenderUTF8_Blended_Wrapped(f, shaped.c_str(), white,
                                                      static_cast<Uint32>(std::max(wrapPixels, 1)))
                     : TTF_RenderUTF8_Blended(f, shaped.c_str(), white);
            if (s) {
                t.texture = SDL_CreateTextureFromSurface(renderer_, s);
                t.w = t.tw = s->w;
                t.h = t.th = s->h;
                t.serial = NextSerial();
                t.linear = ScalesSmoothly(t.texture);
                SDL_FreeSurface(s);
                if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
            }
        }
        TextKey key{std::move(shaped), std::string(file), pixelSize, wrapPixels,
                    static_cast<int>(align)};
        it = texts_.emplace(std::move(key), t).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture ? &it->second : nullptr;
}

// Sweeps only on every 60th frame, so a text can outlive `keepFrames` a little. With 120, a text
// last used at frame 10 survives the sweep at 120 (110 frames) and goes at 180 (170 frames).
void TextureCache::EndFrame(uint64_t keepFrames) {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.lastUsed > keepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
