#pragma once

// Checks a table's dice after the game: the revealed secret against the commitment shown before
// the first roll, every roll of the revealed log against its derivation (HMAC-SHA256 keyed with
// the secret over the table id, the four seats' seeds and the roll's number, read by rejection
// sampling over the roll type's faces), and the rolls this client saw against the log. The byte
// layout is the server's (server/README.md, "Verifiable dice"). OpenSSL does the hashing.
//
//   dice_proof::Verdict v = dice_proof::Verify(GS::Inst->diceLedger, reveal);
//   if (v.kind == dice_proof::Verdict::Kind::Verified) ...  // v.rolls rolls checked

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/dice_ledger.h"

namespace client::dice_proof {

struct LogEntry {
    int32_t n = 0;
    int32_t seat = 0;
    std::string rollType;
    int32_t value = 0;
    bool derived = true;  // false: a value the server queued for tests
};

// The "diceReveal" of the result.
struct Reveal {
    std::string tableId;  // the result's "tbid"
    std::string secret;   // hex
    std::vector<int32_t> bots;
    std::vector<LogEntry> log;
    std::string error;  // why the reveal did not read; the check then fails
};

struct Verdict {
    enum class Kind { None, Verified, Failed };
    Kind kind = Kind::None;   // None: nothing to check (no commitment or no reveal), nothing shown
    int32_t rolls = 0;        // rolls of the log
    int32_t failedRoll = -1;  // the roll number of the failure, -1 for one that is not a roll's
    std::string expected;     // the derived value at failedRoll
    std::string seen;         // what this client saw there (or the log says, with seenInLog)
    bool seenInLog = false;
    std::string reason;  // why, in words, for every failure
    int32_t missed = 0;  // rolls of the log this client did not see (checked against it only)
    bool ownSeedChecked = false;  // this client's seed was the announced one
    std::array<std::vector<int32_t>, 4> rollsBySeat{};
    std::array<std::array<int32_t, 6>, 4> faceCounts{};
};

// The faces a roll type allows, in order; empty for an unknown type.
std::vector<int32_t> Faces(const std::string& rollType);
// Bytes from hex (either letter case); nullopt for text that is not whole bytes of hex.
std::optional<std::vector<uint8_t>> FromHex(const std::string& hex);
std::string ToHex(const std::vector<uint8_t>& bytes);
std::string Sha256Hex(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> HmacSha256(const std::vector<uint8_t>& key, const std::vector<uint8_t>& msg);
// The message of roll n, block `block`; seeds are 16 bytes each or empty for a free seat.
std::vector<uint8_t> RollMessage(const std::string& tableId,
                                 const std::array<std::vector<uint8_t>, 4>& seeds, uint32_t n,
                                 uint32_t block);
// The value of roll n; nullopt for an unknown roll type.
std::optional<int32_t> DeriveRoll(const std::vector<uint8_t>& secret, const std::string& tableId,
                                  const std::array<std::vector<uint8_t>, 4>& seeds, uint32_t n,
                                  const std::string& rollType);
// The seed the server derives for a bot at `seat`.
std::string BotSeedHex(const std::vector<uint8_t>& secret, const std::string& tableId,
                       int32_t seat);

// Verdict on a finished table; Kind::None when there is no reveal or the ledger holds no
// commitment of that table.
Verdict Verify(const DiceLedger& ledger, const std::optional<Reveal>& reveal);

}  // namespace client::dice_proof
