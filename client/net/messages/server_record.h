#pragma once

// Every message of the server as its record: what the door hands the dispatcher, and what the
// local table host hands it too.

#include <variant>

#include "client/net/messages/chat.h"
#include "client/net/messages/daily_reward.h"
#include "client/net/messages/dice.h"
#include "client/net/messages/leaderboard.h"
#include "client/net/messages/lobby.h"
#include "client/net/messages/play_again.h"
#include "client/net/messages/profile_edit.h"
#include "client/net/messages/rejoin.h"
#include "client/net/messages/result.h"
#include "client/net/messages/shop.h"
#include "client/net/messages/sign_in.h"
#include "client/net/messages/stats.h"
#include "client/net/messages/table_join.h"
#include "client/net/messages/turn.h"

namespace client::messages {

using ServerRecord =
    std::variant<Heartbeat, SignInReply, NonceReply, RejoinSnapshot, NoTable, PlayerLeft,
                 WinnerDeclared, BootList, ReferralCode, PrivateTableAlert, LobbyReady, Maintenance,
                 RequestSettled, RateLimited, TableInfo, TableSnapshot, PlayerJoined,
                 PlayScreenOpen, BootCollected, TurnStart, RollResult, MoveToken, KillToken,
                 TurnTimeOut, PowerEmpty, PowerPackList, PowerTable, CoinsChanged,
                 GameRequestRefused, CoinsCredit, SeedCommitments, ChatMessage, PlayAgainStatus,
                 PlayerStats, Leaderboard, DailyReward, DailyClaim, ProfileEdited>;

// The record's event name ("UTS" for a TurnStart).
const char* EventOf(const ServerRecord& record);

}  // namespace client::messages
