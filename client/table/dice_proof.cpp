/*
 * Recomputes a table's dice from the revealed secret and compares them with what the ledger holds.
 * Verify drives it: the secret must hash to the commitment, the seats' seeds must be well formed,
 * the bots' seeds must follow from the secret, and each logged roll is then derived again and
 * matched with the log and the rolls seen. The first mismatch ends the check with a reason. The
 * message layouts are exact to the byte, so changing a tag, a width or the order of fields changes
 * the derived results.
 */
#include "client/table/dice_proof.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <stdexcept>

namespace client::dice_proof {

namespace {

// The tag is the first byte of each message, so a roll message and a bot-seed message under the
// same secret can never be equal.
constexpr uint8_t kRollTag = 0x01;
constexpr uint8_t kBotSeedTag = 0x02;
constexpr size_t kSecretBytes = 32;
constexpr size_t kSeedBytes = 16;

// The length goes in front as a single byte, hence the limit of 255. It marks where the id ends:
// "T1" is written as 02 54 31, and the bytes after it cannot be taken for part of the id.
void AppendTableId(std::vector<uint8_t>& out, const std::string& tableId) {
    if (tableId.size() > 255) throw std::invalid_argument("table id longer than 255 bytes");
    out.push_back(static_cast<uint8_t>(tableId.size()));
    out.insert(out.end(), tableId.begin(), tableId.end());
}

// Most significant byte first: 258 becomes 00 00 01 02.
void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Takes the verdict by value, so what was gathered before the failure (rolls, missed,
// ownSeedChecked) is kept. A roll of -1 means the failure belongs to no single roll; inLog tells
// that the value in `seen` came from the log and not from the ledger's own rolls.
Verdict Fail(Verdict v, std::string reason, int32_t roll = -1, std::string expected = "",
             std::string seen = "", bool inLog = false) {
    v.kind = Verdict::Kind::Failed;
    v.seenInLog = inLog;
    v.reason = std::move(reason);
    v.failedRoll = roll;
    v.expected = std::move(expected);
    v.seen = std::move(seen);
    return v;
}

}  // namespace

// The order of the faces matters, because DeriveRoll picks by index. An unknown type gives an
// empty list, which DeriveRoll turns into no result.
std::vector<int32_t> Faces(const std::string& rollType) {
    if (rollType == "normal") return {1, 2, 3, 4, 5, 6};
    if (rollType == "evenRoll") return {2, 4, 6};
    if (rollType == "oddRoll") return {1, 3, 5};
    if (rollType == "highRoll") return {4, 5, 6};
    if (rollType == "lowRoll") return {1, 2, 3};
    return {};
}

// Accepts both letter cases, and refuses an odd length or any other character. "7f" gives 7 * 16 +
// 15 = 127.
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

// Writes lower case. Verify compares these strings exactly, so a change of case here would make
// commitments and bot seeds stop matching.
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

// Seats go in order 0 to 3. An empty seat is filled with 16 zero bytes so that the fields after it
// do not shift. With 16-byte seeds and a two-character table id the message is 1 + 1 + 2 + 64 + 4
// + 4 = 76 bytes.
std::vector<uint8_t> RollMessage(const std::string& tableId,
                                 const std::array<std::vector<uint8_t>, 4>& seeds, uint32_t n,
                                 uint32_t block) {
    std::vector<uint8_t> msg{kRollTag};
    AppendTableId(msg, tableId);
    for (const auto& seed : seeds) {
        if (seed.empty())
            msg.insert(msg.end(), kSeedBytes, 0);
        else
            msg.insert(msg.end(), seed.begin(), seed.end());
    }
    AppendU32(msg, n);
    AppendU32(msg, block);
    return msg;
}

std::optional<int32_t> DeriveRoll(const std::vector<uint8_t>& secret, const std::string& tableId,
                                  const std::array<std::vector<uint8_t>, 4>& seeds, uint32_t n,
                                  const std::string& rollType) {
    const std::vector<int32_t> faces = Faces(rollType);
    if (faces.empty()) return std::nullopt;
    const unsigned k = static_cast<unsigned>(faces.size());
    // Bytes at or above the limit are skipped to keep the faces equally likely. For six faces 256
    // % 6 is 4, so the limit is 252 and each face owns 42 byte values; for three faces it is 255,
    // with 85 each. A byte of 200 on a normal roll gives 200 % 6 = 2, which is face 3.
    const unsigned limit = 256 - (256 % k);
    // Another block is needed only when all 32 bytes of a MAC were skipped; the new block number
    // changes the message and so gives fresh bytes.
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
    // Keeps the first 16 of the MAC's 32 bytes, the length Verify requires of every announced
    // seed.
    mac.resize(kSeedBytes);
    return ToHex(mac);
}

Verdict Verify(const DiceLedger& ledger, const std::optional<Reveal>& reveal) {
    Verdict v;
    // With no reveal, no commitment or a reveal for another table there is nothing to compare, so
    // the verdict goes back as constructed.
    if (!reveal || ledger.commitment.empty() || reveal->tableId != ledger.tableId) return v;
    v.rolls = static_cast<int32_t>(reveal->log.size());
    if (!reveal->error.empty()) return Fail(v, "the reveal does not read: " + reveal->error);
    const auto secret = FromHex(reveal->secret);
    if (!secret || secret->size() != kSecretBytes)
        return Fail(v, "the revealed seed is not 32 bytes of hex");
    if (Sha256Hex(*secret) != ledger.commitment)
        return Fail(v, "the revealed seed does not match its commitment");
    if (!ledger.seedsKnown) return Fail(v, "the seats' seeds were never announced");
    std::array<std::vector<uint8_t>, 4> seeds;
    for (size_t si = 0; si < 4; ++si) {
        // The seat's entry stays empty, and RollMessage puts zeros in its place.
        if (ledger.seeds[si].empty()) continue;
        auto bytes = FromHex(ledger.seeds[si]);
        if (!bytes || bytes->size() != kSeedBytes)
            return Fail(v, "seat " + std::to_string(si) + "'s seed is not 16 bytes of hex");
        seeds[si] = *bytes;
    }
    // Runs only when this client has seeds of its own and a valid seat; otherwise ownSeedChecked
    // is left as it was. Matching any one of the own seeds is enough.
    if (!ledger.ownSeeds.empty() && ledger.ownSeat >= 0 && ledger.ownSeat < 4) {
        const std::string& announced = ledger.seeds[static_cast<size_t>(ledger.ownSeat)];
        auto lower = [](std::string s) {
            std::transform(s.begin(), s.end(), s.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            return s;
        };
        const bool mine = std::any_of(ledger.ownSeeds.begin(), ledger.ownSeeds.end(),
                                      [&](const std::string& s) { return lower(s) == announced; });
        if (!mine) return Fail(v, "your seed was replaced", -1, ledger.ownSeeds.back(), announced);
        v.ownSeedChecked = true;
    }
    for (int32_t si : reveal->bots) {
        // The range tests come first so that a bad seat number never reaches the seeds index.
        if (si < 0 || si > 3 || BotSeedHex(*secret, ledger.tableId, si) != ledger.seeds[size_t(si)])
            return Fail(v, "the bot's seed at seat " + std::to_string(si) + " is not derived");
    }
    for (size_t i = 0; i < reveal->log.size(); ++i) {
        const LogEntry& e = reveal->log[i];
        const int32_t n = static_cast<int32_t>(i);
        // An entry's number must equal its index, so gaps, repeats and reordering all fail here.
        // Numbers 0, 1, 3 fail at index 2, which the text calls roll 3 because it counts from one.
        if (e.n != n) return Fail(v, "the log skips roll " + std::to_string(n + 1), n);
        if (e.seat < 0 || e.seat > 3) return Fail(v, "the log names no seat", n);
        if (!e.derived) return Fail(v, "test dice, not derived", n, "", std::to_string(e.value));
        const auto derived = DeriveRoll(*secret, ledger.tableId, seeds, uint32_t(n), e.rollType);
        if (!derived) return Fail(v, "unknown roll type \"" + e.rollType + "\"", n);
        const std::string expected = std::to_string(*derived);
        bool sawIt = false;
        // The loop does not stop at the first match, so a roll recorded twice is checked both
        // times. It runs before the log's own value is tested, so a conflict with what was seen is
        // reported first.
        for (const SeenRoll& s : ledger.seen) {
            if (s.n != n) continue;
            sawIt = true;
            if (s.value != *derived)
                return Fail(v, "the roll seen is not the derived one", n, expected,
                            std::to_string(s.value));
            // A negative seat in the ledger skips this comparison.
            if (s.seat >= 0 && s.seat != e.seat)
                return Fail(v, "the log names another seat", n, "seat " + std::to_string(s.seat),
                            "seat " + std::to_string(e.seat), true);
        }
        if (e.value != *derived)
            return Fail(v, "the log's value is not the derived one", n, expected,
                        std::to_string(e.value), true);
        // A logged roll that was not seen is counted but does not fail the check.
        if (!sawIt) ++v.missed;
        v.rollsBySeat[size_t(e.seat)].push_back(e.value);
        // Face f is counted in slot f - 1, so a 6 goes to slot 5.
        if (e.value >= 1 && e.value <= 6) ++v.faceCounts[size_t(e.seat)][size_t(e.value - 1)];
    }
    // The loop above visits only the log's numbers, so a seen roll outside them needs its own
    // pass. With ten log entries the valid numbers are 0 to 9, and a seen roll 10 fails.
    for (const SeenRoll& s : ledger.seen)
        if (s.n < 0 || s.n >= v.rolls)
            return Fail(v, "a roll seen is missing from the log", s.n, "", std::to_string(s.value));
    v.kind = Verdict::Kind::Verified;
    return v;
}

}  // namespace client::dice_proof
