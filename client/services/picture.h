#pragma once

// A downloaded picture, kept as its encoded bytes with the size read from its header, and the
// sprite made from it (a rectangle of the picture with a pivot).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace client {

struct Texture {
    int width = 0;
    int height = 0;
    std::string format;  // "png" or "jpeg"
    std::vector<uint8_t> bytes;
};
using TexturePtr = std::shared_ptr<const Texture>;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

struct Sprite {
    TexturePtr texture;
    Rect rect;
    engine::Vec3 pivot{};  // 0..1 inside the rectangle
    // The name an engine::Image shows it under (see runtime_sprites.h); empty until registered.
    std::string name;
};
using SpritePtr = std::shared_ptr<const Sprite>;

// Pictures beyond these are refused: a broken or hostile address must not make the phone hold a
// huge bitmap.
inline constexpr size_t kMaxPictureBytes = 8u * 1024u * 1024u;
inline constexpr int kMaxPictureSide = 4096;

// Reads the picture's format and size from its header (PNG or JPEG) and decodes it once. Nothing
// when the bytes are not such a picture, its size is zero or beyond kMaxPictureSide (checked
// before decoding), or it does not decode; `why` says what is wrong.
std::optional<Texture> DecodePicture(std::vector<uint8_t> bytes, std::string& why);

}  // namespace client
