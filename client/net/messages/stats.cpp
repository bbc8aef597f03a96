/*
 * Reads the account's totals from one payload through ServerCount, key by key, into a record whose
 * members have the same names as the keys.
 */
#include "client/net/messages/stats.h"

#include "client/net/messages/count_read.h"

namespace client::messages {

PlayerStats DecodePlayerStats(const Json& data) {
    PlayerStats s;
    s.games = ServerCount(data, "games");
    s.wins = ServerCount(data, "wins");
    s.second = ServerCount(data, "second");
    s.coinsWon = ServerCount(data, "coinsWon");
    s.streak = ServerCount(data, "streak");
    s.bestStreak = ServerCount(data, "bestStreak");
    return s;
}

}  // namespace client::messages
