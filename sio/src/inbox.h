// The hand-over from the I/O thread to the frame thread: the I/O thread pushes, the frame thread
// takes everything at once when it polls.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <sio/client.h>

namespace sio::detail {

struct InboxEntry {
    enum class Kind { state, connect, disconnect, connect_error, event };
    Kind kind = Kind::state;
    std::uint64_t generation = 0;  // open()/close() of the frame thread in force when it happened
    ManagerState state = ManagerState::closed;  // Kind::state
    std::string text;                           // sid, reason or event name
    Json value;                                 // error payload
    std::string eventText;  // Kind::event: the event's JSON array, name first, checked valid
};

class Inbox {
  public:
    void push(InboxEntry entry) {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
        waiting_.store(true, std::memory_order_release);
    }
    // Moves all of `entries` in (leaving it empty).
    void pushAll(std::vector<InboxEntry>& entries) {
        std::lock_guard lock(mutex_);
        if (entries_.empty()) {
            entries_.swap(entries);
        } else {
            for (auto& entry : entries) entries_.push_back(std::move(entry));
            entries.clear();
        }
        waiting_.store(true, std::memory_order_release);
    }
    // Moves every waiting entry into `out` (which is cleared first).
    void takeAll(std::vector<InboxEntry>& out) {
        out.clear();
        // A frame loop polls far more often than entries arrive: an empty inbox costs one load,
        // and never contends with the I/O thread for the lock.
        if (!waiting_.load(std::memory_order_acquire)) return;
        std::lock_guard lock(mutex_);
        out.swap(entries_);
        waiting_.store(false, std::memory_order_relaxed);
    }

  private:
    std::mutex mutex_;
    std::atomic<bool> waiting_{false};
    std::vector<InboxEntry> entries_;
};

}  // namespace sio::detail
