#pragma once

// The door's decoders: one per record, each reading every value of its message once, with the
// reading rules of client/core/server_value.h (a number or a flag may come bare or inside a
// string, a null is an absent key) and the table's ranges (seats and tokens 0..3, dice 1..6).
// A message that does not decode throws ServerValueError and is dropped before its handler runs.
// A record whose message is applied value by value (a snapshot, a joining player, the rejoin,
// the result) keeps a value that did not read as a Field with its reason instead: its handler
// stops there, as it would have stopped reading it.
//
//   ServerRecord r = DecodeServerMessage("UTS", data);   // throws when it does not decode
//   TurnStart t = DecodeTurnStart(data);

#include <string>
#include <string_view>

#include "client/core/server_value.h"
#include "client/net/messages/config_reply.h"
#include "client/net/messages/server_record.h"

namespace client::messages {

// Whether the client knows the event `en`.
bool KnownServerEvent(std::string_view en);
// The record of the event `en`'s payload `data`; throws when it does not decode, or for an event
// the client does not know.
ServerRecord DecodeServerMessage(std::string_view en, const Json& data);

// Sign-in.
SignInReply DecodeSignInReply(const Json& data);
NonceReply DecodeNonceReply(const Json& data);
// Lobby.
BootList DecodeBootList(const Json& data);
ReferralCode DecodeReferralCode(const Json& data);
PrivateTableAlert DecodePrivateTableAlert(const Json& data);
Maintenance DecodeMaintenance(const Json& data);
RateLimited DecodeRateLimited(const Json& data);
// Table join.
SnapshotPlayer DecodeSnapshotPlayer(const Json& entry);  // an entry of "players" with "si"
TableSnapshot DecodeTableSnapshot(const Json& data);
TableInfo DecodeTableInfo(const Json& data);
PlayerJoined DecodePlayerJoined(const Json& data);
// Rejoin.
RejoinSnapshot DecodeRejoinSnapshot(const Json& data);
// Turn.
PowerCounts DecodePowerCounts(const Json& obj);  // "evenPower" ... "lowPower" of an entry
TurnStart DecodeTurnStart(const Json& data);
RollResult DecodeRollResult(const Json& data);
MoveToken DecodeMoveToken(const Json& data);
KillToken DecodeKillToken(const Json& data);
TurnTimeOut DecodeTurnTimeOut(const Json& data);
PlayerLeft DecodePlayerLeft(const Json& data);
PowerEmpty DecodePowerEmpty(const Json& data);
// Result.
WinnerDeclared DecodeWinnerDeclared(const Json& data);
RankPrizes DecodeRankPrizes(const Json& data);
// Dice-less keys ("numberSequence", "sequenceIndex") of a table message.
NumberSequence DecodeNumberSequence(const Json& data);
// Shop.
PowerPackList DecodePowerPackList(const Json& data);
PowerTable DecodePowerTable(const Json& data);
CoinsChanged DecodeCoinsChanged(const Json& data);
CoinsCredit DecodeCoinsCredit(const Json& data);
// Dice.
SeedCommitments DecodeSeedCommitments(const Json& data);
// The start-up configuration reply; throws when the body is not JSON.
ConfigReply DecodeConfigReply(const std::string& body);

}  // namespace client::messages
