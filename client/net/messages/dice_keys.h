#pragma once

// What the table's game record (client/net/dice_events.h) takes of a server message, read at the
// door with the other values: the message's dice keys as the record keeps them (the entry's
// data; the record is a stored format, client/core/dice_record.h), and the values the dice answer
// by (this client's commitment once the table has shown its own, its seed once every seat's
// commitment is shown).
//
//   DiceKeys k = ReadDiceKeys("DSC", data);
//   if (k.recorded) ledger.Append(dice_record::In("DSC", k.entry));

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/server_value.h"
#include "client/net/messages/field.h"

namespace client::messages {

struct DiceKeys {
    enum class Kind {
        None,     // the record keeps nothing of it
        Table,    // "GTI", "TAD", "RJT_GTI": a record begins (or goes on) for "_id"
        Commits,  // "DSC" of the record's table ("tbid")
        Turn,     // "UTS", "RC", "POWEREMPTY" while a record runs
        Result,   // "WD" of the record's table ("tbid")
    };
    Kind kind = Kind::None;
    std::string tableId;  // "_id" of a table message, "tbid" of the others
    bool hasTableId = false;
    Field<std::optional<int32_t>> ownSeat;  // "si" of "GTI" and "RJT_GTI"
    bool commit = false;                    // "diceCommit": the table's commitment is shown
    int32_t protocol = 1;                   // "diceProtocol" (1 when absent or unreadable)
    // The seats' commitments are shown and their seeds not yet: each seat's, in lower case.
    bool revealNow = false;
    std::vector<std::string> seedHashes;
    Json entry = Json::object();  // the record entry's data
};

DiceKeys ReadDiceKeys(const std::string& en, const Json& data);

}  // namespace client::messages
