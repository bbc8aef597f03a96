#pragma once

// DiceLedger: what this client saw of a table's checkable dice, kept from the game request to the
// result: the seeds it sent, the table's commitment, every seat's seed and each roll it saw with
// the roll's number. The handlers of the server's messages fill it (client/net/dice_events.h);
// at the result, client/table/dice_proof.h checks the revealed log against it.
//
//   std::string seed = GS::Inst->diceLedger.NewSeed();   // goes with the game request
//   ledger.OnTable("5eed0fd1ce7ab1e5", commit, 0, false);  // the table's first message
//   ledger.OnRoll(7, 2, 5);                               // roll 7: seat 2 rolled a 5

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace client {

struct SeenRoll {
    int32_t n = 0;      // the roll's number at its table, from 0
    int32_t seat = -1;  // -1: not known (a turn start names the last value, not its roller)
    int32_t value = 0;
};

class DiceLedger {
  public:
    std::string tableId;
    std::string commitment;              // hex SHA-256 of the table's secret; empty: none shown
    std::array<std::string, 4> seeds{};  // announced at the start, "" for a free seat
    bool seedsKnown = false;
    std::vector<std::string> ownSeeds;  // what this client sent for this table (hex)
    int32_t ownSeat = -1;
    bool rejoined = false;  // came back to the table; some rolls may have passed unseen
    std::vector<SeenRoll> seen;

    // Draws this client's seed for a new game request (16 random bytes as 32 hex digits). Tests
    // may replace it.
    std::function<std::string()> drawSeed = RandomSeedHex;

    // A seed for the game request being sent; kept until the next table's first message.
    std::string NewSeed();
    // The table's first message ("GTI"), or its snapshot after a rejoin (`rejoin`). A new table id
    // starts a new record that owns the seeds sent since the last table.
    void OnTable(const std::string& id, const std::string& commit, int32_t seat, bool rejoin);
    void OnSeeds(const std::array<std::string, 4>& announced);
    // A roll seen; the same number seen again (a turn start after its roll) keeps one entry and
    // learns the seat when that was not known.
    void OnRoll(int32_t n, int32_t seat, int32_t value);

    static std::string RandomSeedHex();

  private:
    std::vector<std::string> pendingSeeds_;
};

}  // namespace client
