#pragma once

// DiceLedger: the game record of the online table this client sits at, kept from the table's
// first message to its result: each message's dice keys and each request of the dice as they
// pass (client/net/dice_events.h decides what goes in), the drops of the connection, and this
// client's own seed for the table. Every entry is also written to the device (DiceRecordStore),
// so that a restart of the app brings the record back with the rejoin. At the result,
// client/core/dice_check.h checks the record.
//
//   ledger.Begin("5eed0fd1ce7ab1e5", false);                 // the table's "GTI"
//   ledger.Append(dice_record::In("GTI", picked));
//   std::string hash = ledger.OwnHash();                      // goes out with "DSH"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/core/dice_record_store.h"
#include "client/core/server_value.h"

namespace client {

class DiceLedger {
  public:
    std::string tableId;        // the record's table; empty: none
    std::vector<Json> entries;  // the record, in order
    bool finished = false;      // its result arrived
    int32_t ownSeat = -1;
    std::string ownSeed;      // this client's seed for the table (hex), drawn when it first commits
    bool commitSeen = false;  // the table's commitment is in the record
    bool hashSent = false;
    bool seedSent = false;

    // Draws this client's seed for a table (16 random bytes as 32 hex digits). Tests may
    // replace it.
    std::function<std::string()> drawSeed = RandomSeedHex;

    // Where records are kept; null (the default in tests) keeps them in memory only.
    void SetStore(std::shared_ptr<DiceRecordStore> store) { store_ = std::move(store); }
    DiceRecordStore* store() const { return store_.get(); }

    // A message of table `id`. Another table than the record's starts a record of `id`: the one
    // kept on the device when there is one (the app started again: the record goes on after a
    // "restart"), else a new one, which begins with "restart" too when `cameBack` (a rejoin of
    // a table this device has no record of).
    void Begin(const std::string& id, bool cameBack);
    void Append(Json entry);
    // The connection dropped while the record runs.
    void OnDrop();
    bool active() const { return !tableId.empty() && !finished; }

    // Draws the own seed when there is none yet (and keeps it on the device until it is sent).
    const std::string& EnsureSeed();
    std::string OwnHash() const;  // "" without a seed
    void SeedRevealed();

    static std::string RandomSeedHex();

  private:
    void Restore(const std::vector<Json>& kept);

    std::shared_ptr<DiceRecordStore> store_;
};

}  // namespace client
