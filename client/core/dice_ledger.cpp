/*
 * Holds one table's dice entries in memory and mirrors each appended one to the store, when there
 * is one. Begin switches tables and either restores a kept record or starts an empty one; Restore
 * works out the seat, the seed and the sent flags by reading the entries back. Begin has to come
 * first, because Append drops entries while tableId is empty and the seed is filed under tableId.
 */
#include "client/core/dice_ledger.h"

#include <openssl/rand.h>

#include <stdexcept>

#include "client/core/dice_crypto.h"
#include "client/core/dice_record.h"
#include "client/core/startup_settings.h"

namespace client {

namespace {

constexpr size_t kRecordsKept = 50;

}  // namespace

std::string DiceLedger::RandomSeedHex() {
    // A test run may fix the seed (`--test-dice-seed`, only with the automation port).
    if (const std::string& fixed = CurrentStartupSettings().testDiceSeed; !fixed.empty())
        return fixed;
    std::vector<uint8_t> bytes(16);
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1)
        throw std::runtime_error("no random bytes for a dice seed");
    return dice_crypto::ToHex(bytes);
}

void DiceLedger::Begin(const std::string& id, bool cameBack) {
    if (id == tableId && !finished) return;
    tableId = id;
    entries.clear();
    finished = false;
    ownSeat = -1;
    ownSeed.clear();
    commitSeen = hashSent = seedSent = false;
    auto kept = store_ ? store_->Load(id) : std::nullopt;
    // A file with nothing but its header loads as an empty list and counts as a new record.
    if (kept && !kept->empty()) {
        Restore(*kept);
        // Has to follow Restore, which overwrites `entries` and would lose the mark from memory.
        Append(dice_record::Mark("restart"));
        return;
    }
    // Runs before the new table has a file, so 50 kept records become 51 until the next new table.
    if (store_) store_->Prune(kRecordsKept);
    if (cameBack) Append(dice_record::Mark("restart"));
}

// What the kept record says of this client: its seat, its seed and what it has sent.
void DiceLedger::Restore(const std::vector<Json>& kept) {
    entries = kept;
    for (const Json& e : entries) {
        const Json* data = e.contains("data") && e["data"].is_object() ? &e["data"] : nullptr;
        if (!data || !e.contains("t") || !e.contains("en")) continue;
        if (e["t"] == "in" && (e["en"] == "GTI" || e["en"] == "RJT_GTI") && data->contains("si") &&
            (*data)["si"].is_number_integer())
            ownSeat = (*data)["si"];
        if (e["t"] == "in" && data->contains("diceCommit")) commitSeen = true;
        if (e["t"] == "out" && e["en"] == "DSH") hashSent = true;
        if (e["t"] == "out" && e["en"] == "DSR" && data->contains("seed") &&
            (*data)["seed"].is_string()) {
            seedSent = true;
            ownSeed = (*data)["seed"];
        }
        if (e["t"] == "in" && e["en"] == "WD") finished = true;
    }
    // A seed drawn but not yet revealed is in no entry, only in its own file. Without it
    // EnsureSeed would draw another, which would not match a hash already sent.
    if (ownSeed.empty() && store_) ownSeed = store_->LoadSeed(tableId);
}

void DiceLedger::Append(Json entry) {
    if (tableId.empty()) return;
    if (store_) store_->Append(tableId, entry);
    entries.push_back(std::move(entry));
}

void DiceLedger::OnDrop() {
    if (active()) Append(dice_record::Mark("drop"));
}

const std::string& DiceLedger::EnsureSeed() {
    if (ownSeed.empty()) {
        ownSeed = drawSeed();
        if (store_) store_->SaveSeed(tableId, ownSeed);
    }
    return ownSeed;
}

std::string DiceLedger::OwnHash() const {
    // The hash covers the 16 decoded bytes, not the 32 hex digits.
    auto bytes = dice_crypto::FromHex(ownSeed);
    return ownSeed.empty() || !bytes ? std::string() : dice_crypto::Sha256Hex(*bytes);
}

void DiceLedger::SeedRevealed() {
    seedSent = true;
    if (store_) store_->ForgetSeed(tableId);  // the record's "DSR" holds it from now on
}

}  // namespace client
