#pragma once

// A game record: what a client saw and sent of one online table's dice, as JSON Lines. The first
// line is {"record":"ludo-dice","version":1}; each other line is one entry:
//   {"t":"in","en":"RC","data":{...}}    a server message (its dice keys only)
//   {"t":"out","en":"DSH","data":{...}}  a request this client sent
//   {"t":"drop"}                         the connection was lost
//   {"t":"restart"}                      the app started again (or came to a table it had no
//                                        record of) and went on with the record
// The check (client/core/dice_check.h) and the outside checker (server/tools/verify-record.mjs)
// read it; server/README.md ("Verifiable dice") gives each entry's keys.
//
//   std::string text = dice_record::HeaderLine() + "\n" + dice_record::In("RC", d).dump() + "\n";
//   dice_record::ReadResult r = dice_record::Read(text);   // r.entries: one entry

#include <string>
#include <vector>

#include "client/core/server_value.h"

namespace client::dice_record {

std::string HeaderLine();
Json In(const std::string& en, Json data);
Json Out(const std::string& en, Json data);
Json Mark(const std::string& kind);  // "drop" or "restart"

struct ReadResult {
    std::vector<Json> entries;
    std::string error;  // "line N" when the record does not read; empty otherwise
};

// Reads a record's text. A last line that does not read is left out (the device stopped while
// writing it); any other line that does not read, or a first line that is not the header, makes
// the record unreadable.
ReadResult Read(const std::string& text);

}  // namespace client::dice_record
