#pragma once

// The door's decoders: one per record, each reading every value of its message once, with the
// reading rules of client/core/server_value.h (a number or a flag may come bare or inside a
// string, a null is an absent key) and the table's ranges (seats and tokens 0..3, dice 1..6).
// A message that does not decode throws ServerValueError (or DecodeError, which also names the
// part of its handling it stops) and is dropped before any handler runs.
//
//   ServerRecord r = DecodeServerMessage("UTS", data);   // throws when it does not decode
//   TurnStart t = DecodeTurnStart(data);

#include <string>
#include <string_view>

#include "client/core/server_value.h"
#include "client/net/messages/server_record.h"

namespace client::messages {

// A failure that names the part of the handling it stops (the label of its error line).
class DecodeError : public ServerValueError {
  public:
    DecodeError(std::string part, const std::string& what)
        : ServerValueError(what), part_(std::move(part)) {}
    const std::string& part() const { return part_; }

  private:
    std::string part_;
};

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

}  // namespace client::messages
