// The hand-over from the I/O thread to the frame thread: the I/O thread pushes, the frame thread
// takes everything at once when it polls.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <sio/client.h>

namespace sio::detail {

struct InboxEntry {
    enum class Kind { state, connect, disconnect, connect_error, event };
    Kind kind = Kind::state;
    std::uint64_t generation = 0;  // open()/close() of the frame thread in force when it happened
    std::uint64_t epoch = 0;       // the manager's transport when it happened
    ManagerState state = ManagerState::closed;  // Kind::state
    std::string text;                           // sid or reason
    Json value;                                 // error payload
    // Kind::event: where the event's JSON payload (name first, not parsed yet) lies in the
    // chunk's texts.
    std::size_t textOffset = 0;
    std::size_t textLength = 0;
    std::uint64_t seq = 0;        // Kind::event: its number, from 1 on
    std::size_t bytes = 0;        // Kind::event: what it holds while it waits
};

// What one I/O step reported: usually every event of one read. The texts of all its events share
// one string, so a flood of events costs one allocation per read, not one per event.
struct InboxChunk {
    std::string texts;
    std::vector<InboxEntry> entries;

    std::string_view textOf(const InboxEntry& entry) const {
        return std::string_view(texts).substr(entry.textOffset, entry.textLength);
    }
};

class Inbox {
  public:
    // Moves `chunk` in (leaving it empty).
    void push(InboxChunk& chunk) {
        std::lock_guard lock(mutex_);
        chunks_.push_back(std::move(chunk));
        if (!spare_.empty()) {
            chunk = std::move(spare_.back());
            spare_.pop_back();
        } else {
            chunk = InboxChunk();
        }
        waiting_.store(true, std::memory_order_release);
    }
    // Moves every waiting chunk into `out` (which is cleared first).
    void takeAll(std::vector<InboxChunk>& out) {
        out.clear();
        // A frame loop polls far more often than entries arrive: an empty inbox costs one load,
        // and never contends with the I/O thread for the lock.
        if (!waiting_.load(std::memory_order_acquire)) return;
        std::lock_guard lock(mutex_);
        out.swap(chunks_);
        waiting_.store(false, std::memory_order_relaxed);
    }

    // The frame thread gives handled chunks back, and the I/O thread takes one for its next
    // reports: their storage is reused rather than freed on one thread and allocated on the other.
    void recycle(std::vector<InboxChunk>& spent) {
        std::lock_guard lock(mutex_);
        for (auto& chunk : spent) {
            if (spare_.size() >= kMaxSpare) break;
            chunk.texts.clear();
            chunk.entries.clear();
            spare_.push_back(std::move(chunk));
        }
        spent.clear();
    }
    InboxChunk fresh() {
        std::lock_guard lock(mutex_);
        if (spare_.empty()) return {};
        InboxChunk chunk = std::move(spare_.back());
        spare_.pop_back();
        return chunk;
    }

    // Events reported and not yet handled or dropped by the frame thread, and what they hold:
    // the I/O thread adds, the frame thread takes away.
    void addEvent(std::size_t bytes) {
        events_.fetch_add(1, std::memory_order_relaxed);
        bytes_.fetch_add(bytes, std::memory_order_relaxed);
    }
    void eventDone(std::size_t bytes) {
        events_.fetch_sub(1, std::memory_order_relaxed);
        bytes_.fetch_sub(bytes, std::memory_order_relaxed);
    }
    std::size_t waitingEvents() const { return events_.load(std::memory_order_relaxed); }
    std::size_t waitingBytes() const { return bytes_.load(std::memory_order_relaxed); }
    // Events numbered up to `seq` belong to a connection dropped for falling behind: the frame
    // thread drops them unhandled.
    void dropEventsUpTo(std::uint64_t seq) { dropUpTo_.store(seq, std::memory_order_release); }
    std::uint64_t droppedUpTo() const { return dropUpTo_.load(std::memory_order_acquire); }

  private:
    static constexpr std::size_t kMaxSpare = 8;
    std::atomic<std::size_t> events_{0};
    std::atomic<std::size_t> bytes_{0};
    std::atomic<std::uint64_t> dropUpTo_{0};
    std::mutex mutex_;
    std::atomic<bool> waiting_{false};
    std::vector<InboxChunk> chunks_;
    std::vector<InboxChunk> spare_;
};

}  // namespace sio::detail
