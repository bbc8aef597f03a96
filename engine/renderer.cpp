#include "engine/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine {

constexpr float kPi = 3.14159265f;

// A rectangle in the item's own axes (relative to its pivot point), mapped to pixels.
struct detail::Frame {
    float left, bottom, w, h;  // layout units, relative to the pivot point
    float x, y, c, s;          // pivot point and turn
    const Viewport* vp;

    // Maps a fraction of the rectangle, (0, 0) at its bottom left and (1, 1) at its top right, to
    // a pixel. The turn is applied about the pivot in layout space, where y points up, so positive
    // angles go counter-clockwise on screen.
    SDL_FPoint At(float fx, float fy) const {
        float lx = left + fx * w, ly = bottom + fy * h;
        float rx = lx * c - ly * s, ry = lx * s + ly * c;
        SDL_FPoint p;
        vp->ToPixels(x + rx, y + ry, p.x, p.y);
        return p;
    }
};

namespace {

using detail::Frame;

Frame MakeFrame(const Placement& at, float left, float bottom, float w, float h,
                const Viewport& vp) {
    float r = at.angle * kPi / 180.0f;
    return {left, bottom, w, h, at.x, at.y, std::cos(r), std::sin(r), &vp};
}

SDL_Vertex Vertex(const Frame& f, float fx, float fy, SDL_Color col) {
    SDL_Vertex v;
    v.position = f.At(fx, fy);
    v.color = col;
    // Texture rows run downward while fy runs upward, hence the flip.
    v.tex_coord = {fx, 1 - fy};
    return v;
}

// A whole rectangle: one copy, turned about the pivot point (SDL turns clockwise on screen).
// An opaque picture at full alpha needs no blending: a plain copy draws the same pixels.
void Quad(SDL_Renderer* r, SDL_Texture* tex, const Frame& f, SDL_Color col, bool opaque = false) {
    const Viewport& vp = *f.vp;
    SDL_SetTextureBlendMode(tex, opaque && col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    float px, py;
    // The top left corner before any turn: SDL places the rectangle unturned and then rotates it
    // about the given centre.
    vp.ToPixels(f.x + f.left, f.y + f.bottom + f.h, px, py);
    SDL_FRect dst{px, py, f.w * vp.scale, f.h * vp.scale};
    SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(tex, col.a);
    // An angle of 0 gives exactly cosine 1 and sine 0, so the exact comparison catches unturned
    // items.
    if (f.s == 0 && f.c == 1) {
        SDL_RenderCopyF(r, tex, nullptr, &dst);
        return;
    }
    // The pivot measured from the top left corner of dst. With left -50, bottom -50, h 100 and
    // scale 2 it is (100, 100).
    SDL_FPoint centre{-f.left * vp.scale, (f.bottom + f.h) * vp.scale};
    double angle = -std::atan2(f.s, f.c) * 180.0 / kPi;
    SDL_RenderCopyExF(r, tex, nullptr, &dst, angle, &centre, SDL_FLIP_NONE);
}

// The visible part of a radial fill: a fan from the centre, starting at the top and turning
// counter-clockwise by `amount` of a full turn. Corners are vertices, so the edges stay straight.
void Radial(SDL_Renderer* r, SDL_Texture* tex, const Frame& f, SDL_Color col, float amount) {
    // An amount of 0.5 ends at 270, which takes in the corners 135 and 225. The angles 90, 135,
    // 225 and 270 plus the centre make five vertices and three triangles. The last corner is
    // written 405, not 45, because the sweep counts on from 90.
    float start = 90, end = 90 + 360 * amount;
    std::vector<float> angles{start};
    for (float corner : {135.0f, 225.0f, 315.0f, 405.0f})
        if (corner > start && corner < end) angles.push_back(corner);
    angles.push_back(end);
    auto edge = [](float deg, float& fx, float& fy) {
        float a = deg * kPi / 180.0f, dx = std::cos(a), dy = std::sin(a);
        // Stretches the direction until its larger part reaches 0.5, the border of the unit
        // square. At 135 degrees both parts are about 0.707 in size, so t is about 0.707 and the
        // point is the top left corner (0, 1).
        float t = 0.5f / std::max(std::abs(dx), std::abs(dy));
        fx = 0.5f + t * dx;
        fy = 0.5f + t * dy;
    };
    std::vector<SDL_Vertex> v;
    v.push_back(Vertex(f, 0.5f, 0.5f, col));
    for (float a : angles) {
        float fx, fy;
        edge(a, fx, fy);
        v.push_back(Vertex(f, fx, fy, col));
    }
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    std::vector<int> idx;
    for (size_t i = 1; i + 1 < v.size(); ++i) idx.insert(idx.end(), {0, int(i), int(i + 1)});
    SDL_RenderGeometry(r, tex, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

SDL_Color ToSdl(Color c) {
    return {c.r, c.g, c.b, c.a};
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return !Intersect(a, b).Empty();
}

bool Inside(const PixelRect& inner, const PixelRect& outer) {
    return inner.Empty() || (inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
                             inner.y1 <= outer.y1);
}

SDL_Rect ToSdlRect(const PixelRect& p) {
    return {p.x0, p.y0, std::max(0, p.x1 - p.x0), std::max(0, p.y1 - p.y0)};
}

// The pixels a frame of the item may touch, with room for how SDL rounds and turns.
PixelRect Reach(const Frame& f) {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (auto [fx, fy] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}}) {
        SDL_FPoint p = f.At(fx, fy);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    const int margin = f.s == 0 && f.c == 1 ? 1 : 3;
    return {int(std::floor(minX)) - margin, int(std::floor(minY)) - margin,
            int(std::ceil(maxX)) + margin, int(std::ceil(maxY)) + margin};
}

// The canvas in pixels: items outside it are cut at its edges.
PixelRect CanvasRect(const Viewport& vp) {
    float x0, y0, x1, y1;
    vp.ToPixels(-Canvas::kWidth / 2, Canvas::kHeight / 2, x0, y0);
    vp.ToPixels(Canvas::kWidth / 2, -Canvas::kHeight / 2, x1, y1);
    int l = int(std::lround(x0)), t = int(std::lround(y0));
    return {l, t, l + int(std::lround(x1 - x0)), t + int(std::lround(y1 - y0))};
}

PixelRect ClipPixels(const ClipRect& c, const Viewport& vp) {
    float l, t, rr, b;
    vp.ToPixels(c.left, c.top, l, t);
    vp.ToPixels(c.right, c.bottom, rr, b);
    int x = int(std::lround(l)), y = int(std::lround(t));
    return {x, y, x + std::max(0, int(std::lround(rr - l))),
            y + std::max(0, int(std::lround(b - t)))};
}

// Where an image's rectangle lies relative to its pivot point, layout units.
void ImageBox(const DrawItem& d, const CachedTexture* tex, float& left, float& bottom, float& w,
              float& h) {
    left = -d.at.px * d.at.w;
    bottom = -d.at.py * d.at.h;
    w = d.at.w;
    h = d.at.h;
    if (d.preserveAspect && tex && tex->w > 0 && tex->h > 0) {
        float aspect = float(tex->w) / float(tex->h);
        float cx = left + w / 2, cy = bottom + h / 2;
        if (w / h > aspect)
            w = h * aspect;
        else
            h = w / aspect;
        left = cx - w / 2;
        bottom = cy - h / 2;
    }
}

// Where a text's texture lies relative to its pivot point, layout units.
void TextBox(const DrawItem& d, const CachedTexture* tex, const Viewport& vp, float& left,
             float& bottom, float& w, float& h) {
    w = tex->w * d.scaleX / vp.scale;
    h = tex->h * d.scaleY / vp.scale;
    float boxLeft = -d.at.w / 2;
    left = d.align == TextAlign::Left    ? boxLeft
           : d.align == TextAlign::Right ? d.at.w / 2 - w
                                         : -w / 2;
    bottom = -h / 2;
}

int TextPixels(const DrawItem& d, const Viewport& vp) {
    return std::max(1, int(std::lround(d.fontSize * vp.scale)));
}

int WrapPixels(const DrawItem& d, const Viewport& vp) {
    return std::max(1, int(std::lround(d.boxWidth * vp.scale)));
}

}  // namespace

// The smaller ratio wins, so the whole canvas fits and the spare space is split evenly. A 1080 x
// 2400 target gives scale 1, offX 0 and offY 240.
Viewport Viewport::Fit(int w, int h) {
    Viewport vp;
    vp.w = w;
    vp.h = h;
    vp.scale = std::min(w / Canvas::kWidth, h / Canvas::kHeight);
    vp.offX = (w - Canvas::kWidth * vp.scale) / 2;
    vp.offY = (h - Canvas::kHeight * vp.scale) / 2;
    return vp;
}

void Viewport::ToPixels(float lx, float ly, float& px, float& py) const {
    px = offX + (lx + Canvas::kWidth / 2) * scale;
    py = offY + (Canvas::kHeight / 2 - ly) * scale;
}

// The inverse of ToPixels. It divides by scale, so the viewport must come from a target with a
// size above zero.
void Viewport::ToLayout(float px, float py, float& lx, float& ly) const {
    lx = (px - offX) / scale - Canvas::kWidth / 2;
    ly = Canvas::kHeight / 2 - (py - offY) / scale;
}

Renderer::Renderer(SDL_Renderer* r, std::string fontDir) : r_(r), cache_(r, std::move(fontDir)) {
    // Plain rectangles are this white pixel stretched and tinted.
    white_.texture =
        SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    white_.w = white_.h = white_.tw = white_.th = 1;
    white_.serial = ~uint64_t{0};
    white_.opaque = true;
    const Uint32 pixel = 0xFFFFFFFF;
    if (white_.texture) {
        SDL_UpdateTexture(white_.texture, nullptr, &pixel, 4);
        SDL_SetTextureBlendMode(white_.texture, SDL_BLENDMODE_BLEND);
    }
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(r_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

Renderer::~Renderer() {
    for (auto& [key, t] : scaled_) SDL_DestroyTexture(t.texture);
    if (white_.texture) SDL_DestroyTexture(white_.texture);
    if (layer_) SDL_DestroyTexture(layer_);
}

SDL_Texture* Renderer::Scaled(const CachedTexture& tex, int w, int h) {
    ScaledKey key{tex.serial, w, h};
    auto it = scaled_.find(key);
    if (it == scaled_.end()) {
        // A size new to this texture: copies of it at sizes drawn neither in this frame nor the
        // last go now. A popup's opening tween draws a sprite at a new size every frame; kept
        // until the idle sweep, those copies would stay once nothing moves (no frame is drawn).
        for (auto old = scaled_.lower_bound({tex.serial, INT_MIN, INT_MIN});
             old != scaled_.end() && old->first.serial == tex.serial;) {
            if (old->second.lastUsed + 1 < frame_) {
                SDL_DestroyTexture(old->second.texture);
                old = scaled_.erase(old);
            } else {
                ++old;
            }
        }
        SDL_Texture* t =
            SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!t) return nullptr;
        SDL_Texture* previous = SDL_GetRenderTarget(r_);
        if (SDL_SetRenderTarget(r_, t) != 0) {
            SDL_DestroyTexture(t);
            return nullptr;
        }
        // Every pixel as it is (alpha too): tint and blending come when the copy is drawn.
        SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(tex.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex.texture, 255);
        SDL_RenderCopy(r_, tex.texture, nullptr, nullptr);
        SDL_SetTextureBlendMode(tex.texture, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(r_, previous);
        // The target before has its clip rectangle back; the one in force is set again.
        SDL_Rect clip = ToSdlRect(clipNow_);
        SDL_RenderSetClipRect(r_, &clip);
        it = scaled_.emplace(key, ScaledTexture{t, 0}).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture;
}

void Renderer::DropUnusedScaled() {
    if (++frame_ % 60 != 0) return;
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (frame_ - it->second.lastUsed > 120) {
            SDL_DestroyTexture(it->second.texture);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

// The whole pixels SDL fills for an unturned rectangle: as many as the size's whole part, where
// its corner's fractions are cut off (`place` is then the pixels it may cover whichever way they
// are rounded, to tell whether a clip rectangle cuts it).
PixelRect CopyPixels(const Frame& f, float& px, float& py, PixelRect* place = nullptr) {
    const Viewport& vp = *f.vp;
    vp.ToPixels(f.x + f.left, f.y + f.bottom + f.h, px, py);
    const int x = int(px), y = int(py), w = int(f.w * vp.scale), h = int(f.h * vp.scale);
    if (place)
        *place = {int(std::floor(px)), int(std::floor(py)), int(std::ceil(px)) + w,
                  int(std::ceil(py)) + h};
    return {x, y, x + w, y + h};
}

}  // namespace

// SDL scales a smooth picture into a buffer and copies that, as a copy scaled once is copied.
// A picture scaled to the nearest pixel it blends in one go, with other sums than a copy's: so
// only a plain copy of such a picture (opaque, untinted) may come from a scaled copy.
bool Renderer::ScalesOnce(const CachedTexture& tex, const SDL_Color& col, bool opaque) const {
    if (!software_ || !keepLayer_) return false;
    const bool plain = opaque && col.r == 255 && col.g == 255 && col.b == 255 && col.a == 255;
    return tex.linear || plain;
}

bool Renderer::CopiesExactly(const CachedTexture* tex, const Frame& f, const SDL_Color& col,
                             bool opaque, const PixelRect& itemClip) const {
    if (f.s != 0 || f.c != 1) return false;
    if (!tex) return true;  // a plain rectangle: every pixel alike
    float px, py;
    PixelRect place;
    PixelRect p = CopyPixels(f, px, py, &place);
    if (p.x1 - p.x0 == tex->tw && p.y1 - p.y0 == tex->th) return true;
    // Scaled: from its copy at that size, when a full draw does not cut it either (SDL scales a
    // picture cut by the clip rectangle from a part of it, which differs).
    return ScalesOnce(*tex, col, opaque) && !p.Empty() && Inside(place, itemClip);
}

// A whole rectangle; a plain one is filled, a scaled picture is drawn from its copy at the size
// it shows when that draws the same pixels.
void Renderer::Copy(const CachedTexture* tex, const Frame& f, const SDL_Color& col, bool opaque) {
    const CachedTexture& t = tex ? *tex : white_;
    if (!tex && f.s == 0 && f.c == 1) {
        // The white pixel stretched and tinted, in one fill of the same colour.
        float px, py;
        CopyPixels(f, px, py);
        SDL_FRect dst{px, py, f.w * f.vp->scale, f.h * f.vp->scale};
        SDL_SetRenderDrawBlendMode(r_, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r_, col.r, col.g, col.b, col.a);
        SDL_RenderFillRectF(r_, &dst);
        return;
    }
    if (reuseScaled_ && software_ && f.s == 0 && f.c == 1) {
        float px, py;
        PixelRect place;
        const PixelRect p = CopyPixels(f, px, py, &place);
        const int w = p.x1 - p.x0, h = p.y1 - p.y0;
        if (w > 0 && h > 0 && (w != t.tw || h != t.th) && Inside(place, itemClip_) &&
            ScalesOnce(t, col, opaque)) {
            if (SDL_Texture* scaled = Scaled(t, w, h)) {
                SDL_SetTextureBlendMode(
                    scaled, opaque && col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(scaled, col.r, col.g, col.b);
                SDL_SetTextureAlphaMod(scaled, col.a);
                SDL_FRect dst{px, py, float(w), float(h)};
                SDL_RenderCopyF(r_, scaled, nullptr, &dst);
                return;
            }
        }
    }
    Quad(r_, t.texture, f, col, opaque);
}

// What decides an item's pixels: the item, its clip rectangle and the texture it draws (a
// picture may arrive or change under the same name).
std::vector<uint64_t> Renderer::ItemKeys(const DrawList& list) {
    const std::vector<uint64_t>& signatures = list.ItemSignatures();
    std::vector<uint64_t> keys;
    keys.reserve(list.items.size());
    for (size_t i = 0; i < list.items.size(); ++i) {
        const DrawItem& d = list.items[i];
        uint64_t k = signatures[i];
        auto mix = [&k](uint64_t v) { k = (k ^ v) * 1099511628211ull + 0x9e3779b97f4a7c15ull; };
        if (d.clip >= 0) {
            const ClipRect& c = list.clips[d.clip];
            for (float f : {c.left, c.bottom, c.right, c.top}) {
                uint32_t bits;
                std::memcpy(&bits, &f, sizeof bits);
                mix(bits);
            }
        }
        if (d.kind == DrawKind::Image && !d.sprite.empty()) {
            const CachedTexture* t = cache_.Sprite(d.sprite);
            mix(reinterpret_cast<uintptr_t>(t ? t->texture : nullptr));
            mix(t ? t->generation : 0);
        }
        keys.push_back(k);
    }
    return keys;
}

bool Renderer::PicturesReady(const DrawList& list) {
    std::vector<std::string_view> pictures;
    for (const DrawItem& d : list.items)
        if (d.kind == DrawKind::Image && !d.sprite.empty()) pictures.push_back(d.sprite);
    return cache_.PrepareAsync(pictures);
}

// The textures and reach of the items from `from` on.
void Renderer::Prepare(const DrawList& list, const Viewport& vp, size_t from) {
    const PixelRect canvas = CanvasRect(vp);
    prepared_.assign(list.items.size() - std::min(from, list.items.size()), Prepared{});
    for (size_t i = from; i < list.items.size(); ++i) {
        const DrawItem& d = list.items[i];
        Prepared& p = prepared_[i - from];
        p.clip = d.clip >= 0 ? Intersect(canvas, ClipPixels(list.clips[d.clip], vp)) : canvas;
        float left, bottom, w, h;
        if (d.kind == DrawKind::Image) {
            p.texture = d.sprite.empty() ? nullptr : cache_.Sprite(d.sprite);
            // A picture that is not there (yet) leaves the image empty rather than a blank box.
            if (!d.sprite.empty() && !p.texture) continue;
            ImageBox(d, p.texture, left, bottom, w, h);
        } else {
            p.texture =
                cache_.Text(d.text, d.font, d.bold, TextPixels(d, vp), WrapPixels(d, vp), d.align);
            if (!p.texture) continue;
            TextBox(d, p.texture, vp, left, bottom, w, h);
        }
        const Frame f = MakeFrame(d.at, left, bottom, w, h, vp);
        p.reach = Intersect(Reach(f), p.clip);
        p.exact =
            !(d.kind == DrawKind::Image && d.radialFill && d.fillAmount < 1) &&
            CopiesExactly(p.texture, f, ToSdl(d.color),
                          d.kind == DrawKind::Image && p.texture && p.texture->opaque, p.clip);
    }
}

// Where this frame differs from the one drawn before, above the same layer: the reach of the
// items that differ, before and after. Items equal at the start and the end of both lists are
// the same items in the same order; of the run between, when both have as many items, the items
// that differ one by one, else every item of both.
std::vector<PixelRect> Renderer::Changes(const std::vector<uint64_t>& keys, size_t from) const {
    const size_t n = keys.size() - from, m = drawnKeys_.size();
    size_t head = 0;
    while (head < n && head < m && keys[from + head] == drawnKeys_[head]) ++head;
    size_t tail = 0;
    while (tail < n - head && tail < m - head &&
           keys[from + n - 1 - tail] == drawnKeys_[m - 1 - tail])
        ++tail;
    std::vector<PixelRect> rects;
    auto add = [&rects](const PixelRect& r) {
        if (!r.Empty()) rects.push_back(r);
    };
    if (n - head - tail == m - head - tail) {
        for (size_t i = head; i < n - tail; ++i)
            if (keys[from + i] != drawnKeys_[i]) {
                add(drawnReach_[i]);
                add(prepared_[i].reach);
            }
    } else {
        for (size_t i = head; i < m - tail; ++i) add(drawnReach_[i]);
        for (size_t i = head; i < n - tail; ++i) add(prepared_[i].reach);
    }
    return rects;
}

// Grows the rectangles until every item touching one lies inside it, but for those drawn exactly
// when cut (SDL does not cut a scaled or turned picture or a ring the way it draws it whole),
// joining those that meet.
void Renderer::Grow(std::vector<PixelRect>& rects) const {
    bool changed = true;
    while (changed) {
        changed = false;
        for (PixelRect& r : rects)
            for (const Prepared& p : prepared_)
                if (!p.exact && !p.reach.Empty() && Overlap(p.reach, r) && !Inside(p.reach, r)) {
                    r = Union(r, p.reach);
                    changed = true;
                }
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size();) {
                if (Overlap(rects[i], rects[j])) {
                    rects[i] = Union(rects[i], rects[j]);
                    rects.erase(rects.begin() + long(j));
                    changed = true;
                } else {
                    ++j;
                }
            }
    }
}

void Renderer::Draw(const DrawList& list, const Viewport& vp, bool kept) {
    cache_.SetPixelScale(vp.scale);
    {
        std::vector<std::string_view> pictures;
        for (const DrawItem& d : list.items)
            if (d.kind == DrawKind::Image && !d.sprite.empty()) pictures.push_back(d.sprite);
        cache_.Preload(pictures);
    }
    std::vector<uint64_t> keys = keepLayer_ ? ItemKeys(list) : std::vector<uint64_t>{};
    // The kept layer serves while the items it holds are the frame's first items.
    size_t from = 0;
    bool sized = layer_ && layerW_ == vp.w && layerH_ == vp.h;
    if (keepLayer_ && sized && !layerKeys_.empty() && layerKeys_.size() <= keys.size() &&
        std::equal(layerKeys_.begin(), layerKeys_.end(), keys.begin())) {
        from = layerKeys_.size();
    } else if (keepLayer_) {
        // Else a new layer: the items that stayed as they were since the frame before, when
        // they are most of the picture's work (a still board under moving tokens).
        size_t still = 0;
        while (still < keys.size() && still < lastKeys_.size() && keys[still] == lastKeys_[still])
            ++still;
        layerKeys_.clear();
        if (still >= 2 && still < keys.size() && BakeLayer(list, vp, still)) {
            layerKeys_.assign(keys.begin(), keys.begin() + still);
            ++layerGeneration_;
            from = still;
        }
    }
    layerUsed_ = from;
    Prepare(list, vp, from);

    const PixelRect target{0, 0, vp.w, vp.h};
    // Only the changes, when the target shows the frame drawn before above this same layer.
    std::vector<PixelRect> changed;
    bool partial = kept && keepLayer_ && from > 0 && drawnBefore_ &&
                   drawnLayer_ == layerGeneration_ && drawnFrom_ == from && drawnW_ == vp.w &&
                   drawnH_ == vp.h;
    if (partial) {
        changed = Changes(keys, from);
        Grow(changed);
        long area = 0;
        for (const PixelRect& r : changed) area += r.Area();
        // Most of the picture changed: one full draw costs less than many pieces.
        if (area * 10 > target.Area() * 7) partial = false;
    }

    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_RenderSetClipRect(r_, nullptr);
    reuseScaled_ = keepLayer_;
    if (partial) {
        for (const PixelRect& r : changed) {
            SDL_Rect clip = ToSdlRect(r);
            SDL_RenderSetClipRect(r_, &clip);
            SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(r_, layer_, nullptr, nullptr);
            DrawItems(list, vp, from, list.items.size(), &r);
        }
        damage_ = std::move(changed);
    } else {
        if (from > 0) {
            SDL_RenderCopy(r_, layer_, nullptr, nullptr);
        } else {
            SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
            SDL_RenderClear(r_);
        }
        DrawItems(list, vp, from, list.items.size(), nullptr);
        damage_.assign(1, target);
    }
    reuseScaled_ = false;
    DropUnusedScaled();
    full_ = !partial;
    SDL_RenderSetClipRect(r_, nullptr);

    drawnBefore_ = keepLayer_;
    drawnLayer_ = layerGeneration_;
    drawnFrom_ = from;
    drawnW_ = vp.w;
    drawnH_ = vp.h;
    drawnKeys_.assign(keys.begin() + long(std::min(from, keys.size())), keys.end());
    drawnReach_.resize(prepared_.size());
    for (size_t i = 0; i < prepared_.size(); ++i) drawnReach_[i] = prepared_[i].reach;
    lastKeys_ = std::move(keys);
    cache_.EndFrame();
}

bool Renderer::BakeLayer(const DrawList& list, const Viewport& vp, size_t count) {
    if (!layer_ || layerW_ != vp.w || layerH_ != vp.h) {
        if (layer_) SDL_DestroyTexture(layer_);
        layer_ =
            SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, vp.w, vp.h);
        layerW_ = vp.w;
        layerH_ = vp.h;
        if (!layer_) return false;
        SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
    }
    SDL_Texture* previous = SDL_GetRenderTarget(r_);
    if (SDL_SetRenderTarget(r_, layer_) != 0) return false;
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
    Prepare(list, vp, 0);
    DrawItems(list, vp, 0, count, nullptr);
    SDL_SetRenderTarget(r_, previous);
    return true;
}

// Draws items [from, to), prepared from `from` on; within `region` only those that reach it.
void Renderer::DrawItems(const DrawList& list, const Viewport& vp, size_t from, size_t to,
                         const PixelRect* region) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    bool first = true;
    for (size_t i = from; i < to; ++i) {
        const Prepared& p = prepared_[i - from];
        if (p.reach.Empty() || (region && !Overlap(p.reach, *region))) continue;
        PixelRect want = region ? Intersect(p.clip, *region) : p.clip;
        if (first || want.x0 != clipNow_.x0 || want.y0 != clipNow_.y0 || want.x1 != clipNow_.x1 ||
            want.y1 != clipNow_.y1) {
            first = false;
            clipNow_ = want;
            SDL_Rect rect = ToSdlRect(clipNow_);
            SDL_RenderSetClipRect(r_, &rect);
        }
        itemClip_ = p.clip;
        DrawOne(list.items[i], p, vp);
    }
}

void Renderer::DrawOne(const DrawItem& d, const Prepared& p, const Viewport& vp) {
    if (d.kind == DrawKind::Image)
        DrawImage(d, p.texture, vp);
    else
        DrawText(d, p.texture, vp);
}

void Renderer::DrawImage(const DrawItem& d, const CachedTexture* tex, const Viewport& vp) {
    float left, bottom, w, h;
    ImageBox(d, tex, left, bottom, w, h);
    Frame f = MakeFrame(d.at, left, bottom, w, h, vp);
    if (d.radialFill && d.fillAmount < 1)
        Radial(r_, tex ? tex->texture : white_.texture, f, ToSdl(d.color), d.fillAmount);
    else
        Copy(tex, f, ToSdl(d.color), tex ? tex->opaque : true);
}

void Renderer::DrawText(const DrawItem& d, const CachedTexture* tex, const Viewport& vp) {
    float left, bottom, w, h;
    TextBox(d, tex, vp, left, bottom, w, h);
    Frame f = MakeFrame(d.at, left, bottom, w, h, vp);
    Copy(tex, f, ToSdl(d.color), false);
}

}  // namespace engine
