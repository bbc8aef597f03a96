#pragma once

// The finished games kept on the device, newest first: when, what kind, the fee, the seats with
// their names, places and prizes, the own seat and the dice mark, and the table whose game
// record (client/core/dice_record_store.h) a replay reads. One small file per game in the
// history folder, written whole to a temporary file and renamed, so that a stop of the app, a
// broken file or one that cannot be written loses at most that game; a game that could not be
// written waits in memory and is written again (after a pause that grows to a minute, or with
// the next game), as the stored settings' writer retries. The 50 newest are kept.
//
//   GameHistory history(dataDir + "/game-history");
//   history.Add(entry);
//   std::vector<HistoryEntry> games = history.Newest();  // [0] is the last game

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "client/core/server_value.h"

namespace client {

struct HistorySeat {
    int32_t si = 0;
    std::string name;
    int32_t place = 0;  // 1-based finishing place; 0: left before the end
    std::string prize;  // as the result showed it
};

// A table message as it arrived: its envelope {"en", "data"} and when, for a replay.
struct RecordedMessage {
    int64_t atMs = 0;  // the app's real time, milliseconds; only the gaps count
    Json envelope;
};

struct HistoryEntry {
    int64_t endedAtMs = 0;  // wall clock, milliseconds since 1970
    std::string kind;       // "online", "diceLess", "private", "local"
    int64_t fee = 0;
    std::vector<HistorySeat> seats;  // in finishing order
    int32_t ownSeat = -1;
    std::string diceMark;  // the dice check's mark; empty when the game had none
    std::string tableId;   // the game record's table; empty for a game played on this device
    // The table's messages from its first to its result, in order (a game played on this device
    // keeps the ones its host made, as the server's); empty for a game kept before they were: it
    // cannot be replayed.
    std::vector<RecordedMessage> messages;
    // A game played on this device: the seats people played here (pass-and-play has several).
    std::vector<int32_t> localSeats;

    // The own seat's place (0 when it is not among the seats).
    int32_t OwnPlace() const;
    bool Replayable() const { return !messages.empty(); }
};

Json ToJson(const HistoryEntry& e);
// The entry of a file's JSON; nullopt when it does not read as one.
std::optional<HistoryEntry> HistoryEntryFrom(const Json& j);

class GameHistory {
  public:
    static constexpr size_t kKeep = 50;

    explicit GameHistory(std::string folder);

    // Keeps the game; false when it could not be written yet (it waits and is written again).
    bool Add(const HistoryEntry& entry);
    // Writes the games still waiting, when their pause is over (`nowMs`); the count still waiting.
    size_t Retry(int64_t nowMs);
    size_t waiting() const { return waiting_.size(); }

    // The kept games and the ones waiting, newest first, at most kKeep; files that do not read
    // are left out.
    std::vector<HistoryEntry> Newest() const;
    const std::string& folder() const { return folder_; }

  private:
    bool Write(const HistoryEntry& entry);
    void Prune() const;

    std::string folder_;
    std::deque<HistoryEntry> waiting_;
    int64_t pauseMs_ = 0;
    int64_t nextTryMs_ = 0;
    int64_t sequence_ = 0;
};

}  // namespace client
