/*
 * Recomputes dice and seeds from their inputs: it converts hex, runs SHA-256 and HMAC-SHA256
 * through OpenSSL and builds the byte messages they work on. RollMessage lays out the input of a
 * roll and DeriveRoll turns the MAC's bytes into a face, while BotSeedHex and WithheldSeedHex
 * derive seeds for seats. The functions keep no state between calls. Tags, field order and widths
 * must stay as they are, since one changed byte gives different dice.
 */
#include "client/core/dice_crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <stdexcept>

namespace client::dice_crypto {

namespace {

// The first byte of a message tells its purpose. Rolls and bot seeds are MACs under the same
// secret, so without distinct tags their messages would not be kept apart.
constexpr uint8_t kRollTag = 0x01;
constexpr uint8_t kBotSeedTag = 0x02;
constexpr uint8_t kWithheldSeedTag = 0x03;
constexpr size_t kSeedBytes = 16;

// The length goes in front so that the end of the id is unambiguous. It has a single byte, hence
// the limit of 255; a longer id throws.
void AppendTableId(std::vector<uint8_t>& out, const std::string& tableId) {
    if (tableId.size() > 255) throw std::invalid_argument("table id longer than 255 bytes");
    out.push_back(static_cast<uint8_t>(tableId.size()));
    out.insert(out.end(), tableId.begin(), tableId.end());
}

// Most significant byte first: 258 becomes 0, 0, 1, 2.
void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

std::vector<int32_t> Faces(const std::string& rollType) {
    if (rollType == "normal") return {1, 2, 3, 4, 5, 6};
    if (rollType == "evenRoll") return {2, 4, 6};
    if (rollType == "oddRoll") return {1, 3, 5};
    if (rollType == "highRoll") return {4, 5, 6};
    if (rollType == "lowRoll") return {1, 2, 3};
    return {};
}

// An odd length or a character that is no hex digit gives nullopt, while an empty string gives an
// empty vector, so callers that need a certain length must test it themselves.
std::optional<std::vector<uint8_t>> FromHex(const std::string& hex) {
    if (hex.size() % 2) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<uint8_t> out;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

bool IsHex(const std::string& text, size_t bytes) {
    return text.size() == bytes * 2 && FromHex(text).has_value();
}

// An empty string leaves that seat's seed empty, and AppendSeeds fills the gap later; a seed of
// another length than 16 bytes rejects all four.
std::optional<Seeds> SeedsFromHex(const std::array<std::string, 4>& hex) {
    Seeds seeds;
    for (size_t i = 0; i < 4; ++i) {
        if (hex[i].empty()) continue;
        if (!IsHex(hex[i], kSeedBytes)) return std::nullopt;
        seeds[i] = *FromHex(hex[i]);
    }
    return seeds;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::string Sha256Hex(const std::vector<uint8_t>& bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), md, &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return ToHex(std::vector<uint8_t>(md, md + len));
}

std::vector<uint8_t> HmacSha256(const std::vector<uint8_t>& key, const std::vector<uint8_t>& msg) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), msg.data(), msg.size(), md,
              &len))
        throw std::runtime_error("HMAC-SHA256 failed");
    return std::vector<uint8_t>(md, md + len);
}

// A missing seed takes 16 zero bytes, so the block is 64 bytes long and each seat keeps its place
// in it.
void AppendSeeds(std::vector<uint8_t>& out, const Seeds& seeds) {
    for (const auto& seed : seeds) {
        if (seed.empty())
            out.insert(out.end(), kSeedBytes, 0);
        else
            out.insert(out.end(), seed.begin(), seed.end());
    }
}

// For a table id of 10 bytes the message is 1 + 1 + 10 + 64 + 4 + 4 = 84 bytes.
std::vector<uint8_t> RollMessage(const std::string& tableId, const Seeds& seeds, uint32_t n,
                                 uint32_t block) {
    std::vector<uint8_t> msg{kRollTag};
    AppendTableId(msg, tableId);
    AppendSeeds(msg, seeds);
    AppendU32(msg, n);
    AppendU32(msg, block);
    return msg;
}

std::optional<int32_t> DeriveRoll(const std::vector<uint8_t>& secret, const std::string& tableId,
                                  const Seeds& seeds, uint32_t n, const std::string& rollType) {
    const std::vector<int32_t> faces = Faces(rollType);
    if (faces.empty()) return std::nullopt;
    const unsigned k = static_cast<unsigned>(faces.size());
    // Bytes from limit up are skipped, since they would favour the first faces. With 6 faces limit
    // is 252, so each face gets 42 byte values; with 3 it is 255.
    const unsigned limit = 256 - (256 % k);
    // The first usable byte decides: 200 gives index 2, which is 3 for "normal" and 6 for
    // "evenRoll". If all 32 bytes of a MAC are skipped, the next block number gives a new MAC.
    for (uint32_t block = 0;; ++block) {
        for (uint8_t b : HmacSha256(secret, RollMessage(tableId, seeds, n, block)))
            if (b < limit) return faces[b % k];
    }
}

std::string BotSeedHex(const std::vector<uint8_t>& secret, const std::string& tableId,
                       int32_t seat) {
    std::vector<uint8_t> msg{kBotSeedTag};
    AppendTableId(msg, tableId);
    msg.push_back(static_cast<uint8_t>(seat));
    std::vector<uint8_t> mac = HmacSha256(secret, msg);
    // The MAC has 32 bytes and a seed 16, so the first half is kept.
    mac.resize(kSeedBytes);
    return ToHex(mac);
}

// A plain hash without the secret. The caller must leave withheld seats empty in revealed, or the
// result changes.
std::string WithheldSeedHex(const std::string& tableId, int32_t seat, const Seeds& revealed) {
    std::vector<uint8_t> msg{kWithheldSeedTag};
    AppendTableId(msg, tableId);
    msg.push_back(static_cast<uint8_t>(seat));
    AppendSeeds(msg, revealed);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(msg.data(), msg.size(), md, &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return ToHex(std::vector<uint8_t>(md, md + kSeedBytes));
}

}  // namespace client::dice_crypto
