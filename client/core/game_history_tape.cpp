#include "client/core/game_history_tape.h"

#include <set>

#include "engine/log.h"

namespace client {

namespace {

std::string EventOf(const RecordedMessage& m) {
    const auto it = m.envelope.find("en");
    return it != m.envelope.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void TableTape::Keep(const std::string& en, const Json& envelope, int64_t atMs) {
    // What the table screen shows of a game, from the table's first message to its result.
    static const std::set<std::string> kTable = {"TAD", "JT",   "PSCO",        "CB",        "UTS",
                                                 "RC",  "MUK",  "KUK",         "TUT",       "LT",
                                                 "WD",  "CHAT", "POWERSTABLE", "POWEREMPTY"};
    if (en == "GTI" || (en == "RJT_GTI" && empty())) {
        Clear();
    } else if (en == "RJT_GTI" || kTable.count(en)) {
        if (empty()) return;  // no table's start seen: nothing to replay it from
    } else {
        return;
    }
    if (head_.size() < kHead) {
        head_.push_back(RecordedMessage{atMs, envelope});
        return;
    }
    tail_.push_back(RecordedMessage{atMs, envelope});
    if (tail_.size() > kTail) {
        tail_.pop_front();
        if (dropped_++ == 0)
            engine::log::Info("replay: over {} messages at this table; its middle is left out",
                              kHead + kTail);
    }
}

std::vector<RecordedMessage> TableTape::Take() {
    std::vector<RecordedMessage> out = std::move(head_);
    // After a gap the replay goes on from a turn start (or the result): what came between that
    // and the gap would be applied to a board it was not made on.
    size_t from = 0;
    if (dropped_ > 0)
        while (from < tail_.size() && EventOf(tail_[from]) != "UTS" && EventOf(tail_[from]) != "WD")
            ++from;
    out.insert(out.end(), std::make_move_iterator(tail_.begin() + static_cast<long>(from)),
               std::make_move_iterator(tail_.end()));
    Clear();
    return out;
}

void TableTape::Clear() {
    head_.clear();
    tail_.clear();
    dropped_ = 0;
}

}  // namespace client
