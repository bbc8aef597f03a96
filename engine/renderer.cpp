/*
 * Paints a draw list through SDL, working in layout units with the origin at the canvas centre and
 * y pointing up until Viewport turns them into pixels with y pointing down. Draw loads the
 * pictures, computes a key for each item, decides how many leading items the kept layer can
 * supply, and has DrawItems paint the rest on top. DrawItems sets the clip and passes each item to
 * DrawImage or DrawText, which end in Quad or Radial. layerKeys_ describes the content of layer_
 * and must change with it, while lastKeys_ carries the previous frame's keys into the next Draw.
 */
#include "engine/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine {

namespace {

constexpr float kPi = 3.14159265f;

// A rectangle in the item's own axes (relative to its pivot point), mapped to pixels.
struct Frame {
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
    white_ = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    const Uint32 pixel = 0xFFFFFFFF;
    if (white_) {
        SDL_UpdateTexture(white_, nullptr, &pixel, 4);
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }
}

Renderer::~Renderer() {
    // The SDL renderer itself is not owned and must still exist here, since textures cannot
    // outlive the renderer that made them.
    if (white_) SDL_DestroyTexture(white_);
    if (layer_) SDL_DestroyTexture(layer_);
}

// What decides an item's pixels: the item, its clip rectangle and the texture it draws (a
// picture may arrive or change under the same name).
std::vector<uint64_t> Renderer::ItemKeys(const DrawList& list) {
    std::vector<uint64_t> keys;
    keys.reserve(list.items.size());
    for (const DrawItem& d : list.items) {
        uint64_t k = DrawItemSignature(d);
        auto mix = [&k](uint64_t v) { k = (k ^ v) * 1099511628211ull + 0x9e3779b97f4a7c15ull; };
        // A negative clip index means the item has no clip rectangle. The rectangle's values are
        // mixed in rather than its index, so a moved clip changes the key.
        if (d.clip >= 0) {
            const ClipRect& c = list.clips[d.clip];
            for (float f : {c.left, c.bottom, c.right, c.top}) {
                uint32_t bits;
                // Hashes the exact bits of the float, so the smallest change counts as a
                // difference.
                std::memcpy(&bits, &f, sizeof bits);
                mix(bits);
            }
        }
        if (d.kind == DrawKind::Image && !d.sprite.empty()) {
            const CachedTexture* t = cache_.Sprite(d.sprite);
            // A missing picture mixes in zeros, so its arrival changes the key. The generation is
            // added because a new texture can land at the address of a freed one.
            mix(reinterpret_cast<uintptr_t>(t ? t->texture : nullptr));
            mix(t ? t->generation : 0);
        }
        keys.push_back(k);
    }
    return keys;
}

bool Renderer::PicturesReady(const DrawList& list) {
    std::vector<std::string> pictures;
    for (const DrawItem& d : list.items)
        if (d.kind == DrawKind::Image && !d.sprite.empty()) pictures.push_back(d.sprite);
    return cache_.PrepareAsync(pictures);
}

void Renderer::Draw(const DrawList& list, const Viewport& vp) {
    // Set before any picture is requested, so this frame's lookups all work with the current
    // scale.
    cache_.SetPixelScale(vp.scale);
    std::vector<std::string> pictures;
    for (const DrawItem& d : list.items)
        if (d.kind == DrawKind::Image && !d.sprite.empty()) pictures.push_back(d.sprite);
    cache_.Preload(pictures);
    // Taken after Preload, so the keys reflect the textures this frame will draw. With the layer
    // turned off they stay empty, and nothing is compared.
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
        // If the last frame was A B C D and this one is A B C E, still ends at 3: A, B and C are
        // baked and only E is drawn on top.
        while (still < keys.size() && still < lastKeys_.size() && keys[still] == lastKeys_[still])
            ++still;
        // Forgotten before baking, because BakeLayer overwrites the texture. If baking fails, the
        // empty list keeps later frames from using what is left in it.
        layerKeys_.clear();
        // A run of fewer than two items is not worth a layer. A frame equal to the last one
        // throughout does not start one either, as nothing shows yet where the moving part begins.
        if (still >= 2 && still < keys.size() && BakeLayer(list, vp, still)) {
            layerKeys_.assign(keys.begin(), keys.begin() + still);
            from = still;
        }
    }
    lastKeys_ = std::move(keys);
    layerUsed_ = from;

    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_RenderSetClipRect(r_, nullptr);
    if (from > 0) {
        // The layer already contains the black background and is copied without blending, so this
        // branch needs no clear.
        SDL_RenderCopy(r_, layer_, nullptr, nullptr);
    } else {
        SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
        SDL_RenderClear(r_);
    }
    DrawItems(list, vp, from, list.items.size());
    cache_.EndFrame();
}

bool Renderer::BakeLayer(const DrawList& list, const Viewport& vp, size_t count) {
    // A layer fits one target size only. When creation fails layer_ stays null, so the next bake
    // tries again.
    if (!layer_ || layerW_ != vp.w || layerH_ != vp.h) {
        if (layer_) SDL_DestroyTexture(layer_);
        layer_ =
            SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, vp.w, vp.h);
        layerW_ = vp.w;
        layerH_ = vp.h;
        if (!layer_) return false;
        SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
    }
    // Remembered because the caller may itself be drawing into a texture; the rest of the frame
    // must go back there.
    SDL_Texture* previous = SDL_GetRenderTarget(r_);
    // On failure Draw keeps from at 0 and paints every item directly, so the frame is still
    // complete.
    if (SDL_SetRenderTarget(r_, layer_) != 0) return false;
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_RenderSetClipRect(r_, nullptr);
    SDL_SetRenderDrawColor(r_, 0, 0, 0, 255);
    SDL_RenderClear(r_);
    DrawItems(list, vp, 0, count);
    SDL_SetRenderTarget(r_, previous);
    return true;
}

void Renderer::DrawItems(const DrawList& list, const Viewport& vp, size_t from, size_t to) {
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
    // The canvas itself; items outside it are cut at its edges.
    float x0, y0, x1, y1;
    vp.ToPixels(-Canvas::kWidth / 2, Canvas::kHeight / 2, x0, y0);
    vp.ToPixels(Canvas::kWidth / 2, -Canvas::kHeight / 2, x1, y1);
    SDL_Rect canvas{int(std::lround(x0)), int(std::lround(y0)), int(std::lround(x1 - x0)),
                    int(std::lround(y1 - y0))};
    // Relies on no item using -2, so the first item sets the clip rectangle whatever its own clip
    // is. After that SDL is called only when the clip changes between neighbours.
    int clip = -2;
    for (size_t i = from; i < to; ++i) {
        const DrawItem& d = list.items[i];
        if (d.clip != clip) {
            clip = d.clip;
            SDL_Rect rect = canvas;
            if (clip >= 0) {
                const ClipRect& c = list.clips[clip];
                float l, t, rr, b;
                vp.ToPixels(c.left, c.top, l, t);
                vp.ToPixels(c.right, c.bottom, rr, b);
                // Pixel y grows downward, so the height is bottom minus top. The clamp turns an
                // inverted rectangle into an empty one.
                SDL_Rect want{int(std::lround(l)), int(std::lround(t)),
                              std::max(0, int(std::lround(rr - l))),
                              std::max(0, int(std::lround(b - t)))};
                SDL_IntersectRect(&canvas, &want, &rect);
            }
            SDL_RenderSetClipRect(r_, &rect);
        }
        if (d.kind == DrawKind::Image)
            DrawImage(d, vp);
        else
            DrawText(d, vp);
    }
    // Clears the clip so that it does not cut what is drawn next.
    SDL_RenderSetClipRect(r_, nullptr);
}

void Renderer::DrawImage(const DrawItem& d, const Viewport& vp) {
    const CachedTexture* tex = d.sprite.empty() ? nullptr : cache_.Sprite(d.sprite);
    // A picture that is not there (yet) leaves the image empty rather than a blank box.
    if (!d.sprite.empty() && !tex) return;
    // The pivot is a fraction of the size: px 0.5 with w 200 puts the left edge at -100.
    float left = -d.at.px * d.at.w, bottom = -d.at.py * d.at.h, w = d.at.w, h = d.at.h;
    // Shrinks one side and keeps the centre of the box. A square picture in a 200 x 100 box
    // becomes 100 x 100, and with px 0.5 its left edge moves from -100 to -50.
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
    Frame f = MakeFrame(d.at, left, bottom, w, h, vp);
    // An item without a sprite name is a plain rectangle: the white pixel tinted with the item's
    // colour.
    SDL_Texture* t = tex ? tex->texture : white_;
    if (d.radialFill && d.fillAmount < 1)
        Radial(r_, t, f, ToSdl(d.color), d.fillAmount);
    else
        Quad(r_, t, f, ToSdl(d.color), tex ? tex->opaque : true);
}

void Renderer::DrawText(const DrawItem& d, const Viewport& vp) {
    // Text is rasterised at its final pixel size, so it stays sharp at any viewport scale. The
    // lower bound of 1 keeps tiny sizes valid.
    int px = std::max(1, int(std::lround(d.fontSize * vp.scale)));
    int wrap = std::max(1, int(std::lround(d.boxWidth * vp.scale)));
    const CachedTexture* tex = cache_.Text(d.text, d.font, d.bold, px, wrap, d.align);
    if (!tex) return;
    // Converts the texture back to layout units: 300 pixels at viewport scale 0.5 are 600 units
    // before the item's own stretch.
    float tw = tex->w * d.scaleX / vp.scale, th = tex->h * d.scaleY / vp.scale;
    float boxLeft = -d.at.w / 2;
    // The box is centred on the item's point here, not placed by its pivot fractions. For a box
    // 400 wide and text 100 wide, left is -200, 100 or -50 for left, right and centred text.
    float left = d.align == TextAlign::Left    ? boxLeft
                 : d.align == TextAlign::Right ? d.at.w / 2 - tw
                                               : -tw / 2;
    Frame f = MakeFrame(d.at, left, -th / 2, tw, th, vp);
    Quad(r_, tex->texture, f, ToSdl(d.color));
}

}  // namespace engine
