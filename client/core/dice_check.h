#pragma once

// The dice check of a game record (client/core/dice_record.h): it walks the record in order,
// pinning the first commitment, seat commitments, seeds and sequence it saw and failing on any
// other value later, noting every roll shown, what this client asked for and when it was away;
// at the result it checks the revealed secret against the commitment, every seed against its
// commitment, every roll of the revealed log against its derivation and against what was shown,
// the own seat's roll types, the other seats' power rolls against their counts, and that every
// roll was shown unless it passed while away. The steps, in order, are those of server/README.md
// ("The check"), which the outside checker (server/tools/verify-record.mjs) follows too: both
// give the same verdict.
//
//   DiceVerdict v = CheckRecord(ledger.entries);
//   std::string mark = MarkText(v);   // "Dice verified: 41 rolls"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "client/core/server_value.h"

namespace client {

struct DiceVerdict {
    enum class Kind {
        Verified,     // every roll shown, checked, no drop
        Checked,      // every roll checked, some while away (after a drop or a restart)
        Failed,       // at `roll`: `expected`, `seen`
        Uncheckable,  // no commitment (or none of the seats' seeds) from the server
        Unfinished,   // the record has no result
        Unreadable,   // the record's text does not read (`where`)
    };
    Kind kind = Kind::Unfinished;
    int32_t rolls = 0;  // rolls of the revealed log
    int32_t away = 0;   // of them, passed while away
    int32_t roll = 0;   // the failed roll, counted from 1
    std::string expected, seen;
    std::string where;

    // For the roll panel, when the reveal read: each seat's rolls, the count of each face, the
    // seats (other than this client's) whose seed was derived because they did not reveal it.
    std::array<std::vector<int32_t>, 4> rollsBySeat{};
    std::array<std::array<int32_t, 6>, 4> faceCounts{};
    std::vector<int32_t> withheld;
    int32_t ownSeat = -1;
    bool diceLess = false;
};

DiceVerdict CheckRecord(const std::vector<Json>& entries);
DiceVerdict CheckRecordText(const std::string& text);

// The verdict as the result card shows it.
std::string MarkText(const DiceVerdict& v);
// `ludo --verify`'s exit status: 0 verified or checked, 1 failed, 2 not checkable, 3 not checked.
int VerdictExitStatus(const DiceVerdict& v);

}  // namespace client
