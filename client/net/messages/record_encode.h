#pragma once

// The server's messages written back from their records: the "data" the door decodes into the
// same record, one writer per record family beside its decoder, and the envelope {"en", "data"}
// of a whole record. A table played on this device keeps its messages this way, as an online
// table keeps the ones that came, so that it can be replayed (and logged) like one.
//
//   std::optional<Json> envelope = EncodeServerRecord(MoveToken{6, 0, 1, "12"});
//   // {"en":"MUK","data":{"si":0,"kukari":1,"diceValue":6,"score":"12"}}
//
// A value that did not read (a Field with its reason) is left out, so its decoder fails on it
// again; a value the decoder derives from others ("seated", "seatName", the rejoin's prize sums)
// is written through those others.

#include <optional>

#include "client/core/server_value.h"
#include "client/net/messages/server_record.h"

namespace client::messages {

// The envelope of a record; none for a record that has no writer (the account's and the shop's
// replies, which no table announces).
std::optional<Json> EncodeServerRecord(const ServerRecord& record);

// Turn.
void PutPowerCounts(Json& out, const PowerCounts& p);
Json EncodeData(const TurnStart& t);
Json EncodeData(const RollResult& r);
Json EncodeData(const MoveToken& m);
Json EncodeData(const KillToken& k);
Json EncodeData(const TurnTimeOut& t);
Json EncodeData(const PlayerLeft& l);
Json EncodeData(const PowerEmpty& p);
Json EncodeData(const PowerTable& p);
// Table join.
Json EncodeSnapshotPlayer(const SnapshotPlayer& p);
void PutNumberSequence(Json& out, const NumberSequence& s);
Json EncodeData(const TableSnapshot& s);
Json EncodeData(const TableInfo& t);
// Rejoin.
Json EncodeData(const RejoinSnapshot& r);
// Result.
void PutRankPrizes(Json& out, const RankPrizes& prizes);
Json EncodeData(const WinnerDeclared& w);
// Chat.
Json EncodeData(const ChatMessage& c);

}  // namespace client::messages
