/*
 * Checks downloaded bytes and wraps them in a Texture. DecodePicture goes from cheap to costly:
 * byte count, header, side lengths, then one full decode. Only the header readers set the size,
 * and the decoded surface is thrown away, since the Texture keeps the encoded bytes.
 */
#include "client/services/picture.h"

#include <SDL_image.h>

#include <array>

namespace client {

namespace {

// Big-endian, as PNG and JPEG store their numbers: 00 00 02 80 gives 640.
uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t Be16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}

bool ReadPng(const std::vector<uint8_t>& b, int& w, int& h) {
    static constexpr std::array<uint8_t, 8> sig{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the first chunk must be IHDR (length 13) holding width and height.
    if (b.size() < 8 + 8 + 13) return false;
    for (size_t i = 0; i < sig.size(); ++i)
        if (b[i] != sig[i]) return false;
    if (Be32(&b[8]) != 13 || b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R')
        return false;
    uint32_t pw = Be32(&b[16]), ph = Be32(&b[20]);
    // Larger values would turn negative in the int results.
    if (pw > 0x7fffffff || ph > 0x7fffffff) return false;
    w = int(pw);
    h = int(ph);
    return true;
}

// Walks the segments from just after the start marker, with i on the 0xFF of each marker, until a
// frame header gives the size.
bool ReadJpeg(const std::vector<uint8_t>& b, int& w, int& h) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return false;
        uint8_t marker = b[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // These markers stand alone without a length field, so only their two bytes are skipped.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame header
        uint16_t len = Be16(&b[i + 2]);
        if (len < 2 || i + 2 + len > b.size()) return false;
        // C4, C8 and CC lie in the same range but are not frame headers.
        bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Height and width end at i + 8, which a length of 7 just covers.
            if (len < 7) return false;
            h = Be16(&b[i + 5]);
            w = Be16(&b[i + 7]);
            return true;
        }
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // puts the next marker at 20.
        i += 2 + len;
    }
    return false;
}

}  // namespace

std::optional<Texture> DecodePicture(std::vector<uint8_t> bytes, std::string& why) {
    if (bytes.size() > kMaxPictureBytes) {
        why = "picture larger than " + std::to_string(kMaxPictureBytes) + " bytes";
        return std::nullopt;
    }
    Texture t;
    if (ReadPng(bytes, t.width, t.height))
        t.format = "png";
    else if (ReadJpeg(bytes, t.width, t.height))
        t.format = "jpeg";
    else {
        why = "not a PNG or JPEG picture";
        return std::nullopt;
    }
    if (t.width <= 0 || t.height <= 0 || t.width > kMaxPictureSide || t.height > kMaxPictureSide) {
        why = "picture size " + std::to_string(t.width) + " x " + std::to_string(t.height) +
              " outside 1 .. " + std::to_string(kMaxPictureSide);
        return std::nullopt;
    }
    // The header is sane: decode once to refuse a broken body before anything shows it.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // The 1 makes SDL_image close rw, also on failure.
    SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!surface) {
        why = std::string("picture cannot be decoded: ") + IMG_GetError();
        return std::nullopt;
    }
    SDL_FreeSurface(surface);
    // Moved only now, because rw read straight from this buffer.
    t.bytes = std::move(bytes);
    return t;
}

}  // namespace client
