#pragma once

// TableTape: the messages of the table being played, kept for its replay, from the table's first
// message ("GTI"; "RJT_GTI" when the app came back to a running table) to its result. A game is
// kept whole up to kHead + kTail messages: a four-seat game to 200 announces about 450 and
// rarely over 700 (bench_rules_game_length), and the chat is capped per seat and game. Past that
// the first kHead stay and the latest kTail replace each other, so memory stays bounded and the
// replay still ends on the result card: the kept end starts at a turn start, whose board the
// table takes whole.
//
//   gs.tableTape.Keep(en, envelope, nowMs);
//   entry.messages = gs.tableTape.Take();   // at the result; the tape is empty again

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "client/core/game_history.h"

namespace client {

class TableTape {
  public:
    static constexpr size_t kHead = 3000;
    static constexpr size_t kTail = 3000;

    // Keeps a message the table screen shows; others, and a table's messages before its first,
    // are passed over.
    void Keep(const std::string& en, const Json& envelope, int64_t atMs);
    // The kept messages in order, the middle left out when there were too many; empties the tape.
    std::vector<RecordedMessage> Take();
    void Clear();
    bool empty() const { return head_.empty(); }
    size_t size() const { return head_.size() + tail_.size(); }
    // Messages left out of the middle so far.
    size_t dropped() const { return dropped_; }

  private:
    std::vector<RecordedMessage> head_;
    std::deque<RecordedMessage> tail_;
    size_t dropped_ = 0;
};

}  // namespace client
