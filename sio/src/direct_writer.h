// The frame thread's way out without waking the I/O thread. While the namespace is connected over
// plain TCP, nothing waits in the I/O thread's write queue and no emit is on its way to that
// thread, an emit is written to the socket at once with a non-blocking send. Whatever the socket
// does not take stays here for the I/O thread, which writes it before anything else; until its
// queue has run dry again, emits take the usual way (posted to the I/O thread, in order).
// One writer per client; the transports of its connections use it in turn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

namespace sio::detail {

class DirectWriter {
  public:
    enum class Result {
        written,  // the whole frame went to the socket
        handed,   // part went; the rest waits for the I/O thread (call its flush now)
        refused,  // nothing written: post the emit
    };

    // --- frame thread
    Result write(std::string_view packet);
    // An emit posted to the I/O thread; direct writes wait until it got there.
    void posted();

    // --- I/O thread
    void delivered();           // a posted emit reached the manager
    void setReady(bool ready);  // the namespace is connected (and its buffer flushed)
    // The open transport's socket (plain TCP only), and its release before the socket closes (a
    // transport that is going releases only its own socket, not its successor's).
    void setSocket(int fd, bool writing);
    void releaseSocket(int fd);
    // Before the transport queues a write: direct writes stop, and what one of them left over is
    // returned, to go first.
    std::string beginWrites();
    // The transport's write queue ran dry.
    void endWrites();

    std::size_t writtenAtOnce() const;

  private:
    mutable std::mutex mutex_;
    int fd_ = -1;
    bool ready_ = false;
    bool busy_ = false;  // the I/O thread has writes queued or in flight
    int posted_ = 0;
    std::string carry_;
    std::mt19937 random_{std::random_device{}()};
    std::size_t writtenAtOnce_ = 0;
};

}  // namespace sio::detail
