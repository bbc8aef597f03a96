#include "client/core/dice_ledger.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace client {

std::string DiceLedger::RandomSeedHex() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes for a dice seed");
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

std::string DiceLedger::NewSeed() {
    std::string seed = drawSeed();
    pendingSeeds_.push_back(seed);
    return seed;
}

void DiceLedger::OnTable(const std::string& id, const std::string& commit, int32_t seat,
                         bool rejoin) {
    if (id != tableId) {
        tableId = id;
        commitment.clear();
        seeds = {};
        seedsKnown = false;
        seen.clear();
        // A rejoin of a table this record never saw starts late: the seeds sent were for another.
        ownSeeds = rejoin ? std::vector<std::string>{} : pendingSeeds_;
        rejoined = rejoin;
        pendingSeeds_.clear();
    } else if (rejoin) {
        rejoined = true;
    } else {
        pendingSeeds_.clear();  // a request for the table already held: the server kept its seed
    }
    if (!commit.empty()) commitment = commit;
    ownSeat = seat;
}

void DiceLedger::OnSeeds(const std::array<std::string, 4>& announced) {
    seeds = announced;
    seedsKnown = true;
}

void DiceLedger::OnRoll(int32_t n, int32_t seat, int32_t value) {
    for (SeenRoll& r : seen) {
        if (r.n != n) continue;
        if (r.value == value && (r.seat == seat || seat < 0)) return;
        if (r.value == value && r.seat < 0) {
            r.seat = seat;
            return;
        }
        break;  // a different report of the same roll: keep both, the check shows the conflict
    }
    seen.push_back({n, seat, value});
}

}  // namespace client
