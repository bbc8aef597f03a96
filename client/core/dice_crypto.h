#pragma once

// The derivation of a table's dice, byte for byte as server/README.md ("Verifiable dice") gives
// it: roll n is HMAC-SHA256 keyed with the table's secret over the table id, the four seats' seeds
// and n, read by rejection sampling over the roll type's faces; a bot's seed follows from the
// secret, and the seed of a seat that did not reveal in time from the seeds that were revealed.
// OpenSSL does the hashing.
//
//   auto v = dice_crypto::DeriveRoll(secret, "5eed0fd1ce7ab1e5", seeds, 7, "normal");  // 5

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace client::dice_crypto {

using Seeds = std::array<std::vector<uint8_t>, 4>;  // 16 bytes each, empty for none

// The faces a roll type allows, in order; empty for an unknown type.
std::vector<int32_t> Faces(const std::string& rollType);
// Bytes from hex (either letter case); nullopt for text that is not whole bytes of hex.
std::optional<std::vector<uint8_t>> FromHex(const std::string& hex);
// Hex of exactly `bytes` bytes.
bool IsHex(const std::string& text, size_t bytes);
std::string ToHex(const std::vector<uint8_t>& bytes);
std::string Sha256Hex(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> HmacSha256(const std::vector<uint8_t>& key, const std::vector<uint8_t>& msg);
// Seeds from four hex texts ("" for none); nullopt when one is not 16 bytes of hex.
std::optional<Seeds> SeedsFromHex(const std::array<std::string, 4>& hex);
// The message of roll n, block `block`.
std::vector<uint8_t> RollMessage(const std::string& tableId, const Seeds& seeds, uint32_t n,
                                 uint32_t block);
// The value of roll n; nullopt for an unknown roll type.
std::optional<int32_t> DeriveRoll(const std::vector<uint8_t>& secret, const std::string& tableId,
                                  const Seeds& seeds, uint32_t n, const std::string& rollType);
// The seed the server derives for a bot at `seat`.
std::string BotSeedHex(const std::vector<uint8_t>& secret, const std::string& tableId,
                       int32_t seat);
// The seed of a seat that did not reveal in time; `revealed` holds the seeds that were revealed.
std::string WithheldSeedHex(const std::string& tableId, int32_t seat, const Seeds& revealed);

}  // namespace client::dice_crypto
