/*
 * Turns a server event name and its JSON payload into one typed ServerRecord, and gives the event
 * name of a record. DecodeServerMessage looks the name up in a constant table and calls the
 * decoder stored there; KnownServerEvent asks the same table without decoding. EventOf works the
 * other way and needs no table, since each record type carries its own name. A new message needs
 * both an alternative in the ServerRecord variant and a row in the table: with the alternative
 * alone the code still compiles, but the event counts as unknown.
 */
#include "client/net/messages/server_record.h"

#include <string>

#include "client/net/messages/decode.h"

namespace client::messages {

namespace {

using DecodeFn = ServerRecord (*)(const Json& data);

// For events that carry no data the client uses: the payload is ignored, so nothing in it can make
// the decoding fail.
template <typename R>
ServerRecord Empty(const Json&) {
    return R{};
}

// Decode is a template argument, not a call argument, so each use becomes a plain function of the
// DecodeFn type although the decoders return different records. The result converts to the variant
// on return, which requires R to be one of its alternatives.
template <typename R, R (*Decode)(const Json&)>
ServerRecord With(const Json& data) {
    return Decode(data);
}

struct Entry {
    const char* en;
    DecodeFn decode;
};

// Every event the client knows, with its record's decoder.
constexpr Entry kEvents[] = {
    {Heartbeat::kEvent, &Empty<Heartbeat>},
    {SignInReply::kEvent, &With<SignInReply, DecodeSignInReply>},
    {NonceReply::kEvent, &With<NonceReply, DecodeNonceReply>},
    {RejoinSnapshot::kEvent, &With<RejoinSnapshot, DecodeRejoinSnapshot>},
    {NoTable::kEvent, &Empty<NoTable>},
    {PlayerLeft::kEvent, &With<PlayerLeft, DecodePlayerLeft>},
    {WinnerDeclared::kEvent, &With<WinnerDeclared, DecodeWinnerDeclared>},
    {BootList::kEvent, &With<BootList, DecodeBootList>},
    {ReferralCode::kEvent, &With<ReferralCode, DecodeReferralCode>},
    {PrivateTableAlert::kEvent, &With<PrivateTableAlert, DecodePrivateTableAlert>},
    {LobbyReady::kEvent, &Empty<LobbyReady>},
    {Maintenance::kEvent, &With<Maintenance, DecodeMaintenance>},
    {RequestSettled::kEvent, &Empty<RequestSettled>},
    {RateLimited::kEvent, &With<RateLimited, DecodeRateLimited>},
    {TableInfo::kEvent, &With<TableInfo, DecodeTableInfo>},
    {TableSnapshot::kEvent, &With<TableSnapshot, DecodeTableSnapshot>},
    {PlayerJoined::kEvent, &With<PlayerJoined, DecodePlayerJoined>},
    {PlayScreenOpen::kEvent, &Empty<PlayScreenOpen>},
    {BootCollected::kEvent, &Empty<BootCollected>},
    {TurnStart::kEvent, &With<TurnStart, DecodeTurnStart>},
    {RollResult::kEvent, &With<RollResult, DecodeRollResult>},
    {MoveToken::kEvent, &With<MoveToken, DecodeMoveToken>},
    {KillToken::kEvent, &With<KillToken, DecodeKillToken>},
    {TurnTimeOut::kEvent, &With<TurnTimeOut, DecodeTurnTimeOut>},
    {PowerEmpty::kEvent, &With<PowerEmpty, DecodePowerEmpty>},
    {PowerPackList::kEvent, &With<PowerPackList, DecodePowerPackList>},
    {PowerTable::kEvent, &With<PowerTable, DecodePowerTable>},
    {CoinsChanged::kEvent, &With<CoinsChanged, DecodeCoinsChanged>},
    {GameRequestRefused::kEvent, &Empty<GameRequestRefused>},
    {CoinsCredit::kEvent, &With<CoinsCredit, DecodeCoinsCredit>},
    {SeedCommitments::kEvent, &With<SeedCommitments, DecodeSeedCommitments>},
    {ChatMessage::kEvent, &With<ChatMessage, DecodeChatMessage>},
    {PlayAgainStatus::kEvent, &With<PlayAgainStatus, DecodePlayAgainStatus>},
    {PlayerStats::kEvent, &With<PlayerStats, DecodePlayerStats>},
    {Leaderboard::kEvent, &With<Leaderboard, DecodeLeaderboard>},
    {DailyReward::kEvent, &With<DailyReward, DecodeDailyReward>},
    {DailyClaim::kEvent, &With<DailyClaim, DecodeDailyClaim>},
    {ProfileEdited::kEvent, &With<ProfileEdited, DecodeProfileEdited>},
};

// Compares the text, not the pointers, and returns the first match. The rows live as long as the
// program, so the pointer stays valid.
const Entry* Find(std::string_view en) {
    for (const Entry& e : kEvents)
        if (en == e.en) return &e;
    return nullptr;
}

}  // namespace

const char* EventOf(const ServerRecord& record) {
    // The name is a static member of the record's type, so the returned pointer does not depend on
    // the record's lifetime.
    return std::visit([](const auto& r) { return std::decay_t<decltype(r)>::kEvent; }, record);
}

bool KnownServerEvent(std::string_view en) {
    return Find(en) != nullptr;
}

ServerRecord DecodeServerMessage(std::string_view en, const Json& data) {
    const Entry* e = Find(en);
    // Unknown events fail with the same exception type as unreadable values, so a caller can
    // handle both in one place.
    if (!e) throw ServerValueError("unknown event \"" + std::string(en) + "\"");
    return e->decode(data);
}

}  // namespace client::messages
