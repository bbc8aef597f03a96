/*
 * Lets two threads share one socket without mixing their frames. A mutex guards the flags, and
 * write() sends only while it finds no other writer and no posted emit; bytes the socket does not
 * take wait in carry_ until beginWrites() fetches them for the I/O thread.
 */
#include "direct_writer.h"

#include <sys/socket.h>

#include <cerrno>
#include <utility>

#include "ws_frames.h"

namespace sio::detail {

DirectWriter::Result DirectWriter::write(std::string_view packet) {
    std::lock_guard lock(mutex_);
    if (!ready_ || fd_ < 0 || busy_ || posted_ > 0) return Result::refused;
    std::string frame;
    frame.reserve(packet.size() + WsFrameParser::kMaxHeader);
    appendClientFrame(frame, WsOpcode::text, packet, static_cast<std::uint32_t>(random_()));
    ssize_t n;
    do {
        // The flags keep the call from blocking the frame loop and from raising SIGPIPE when the
        // peer has gone.
        n = ::send(fd_, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    // A full socket buffer falls through as zero bytes sent, so the whole frame is carried.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return Result::refused;
    ++writtenAtOnce_;
    std::size_t sent = n < 0 ? 0 : static_cast<std::size_t>(n);
    if (sent == frame.size()) return Result::written;
    // With 60 of 100 bytes taken, the last 40 wait here.
    carry_ = frame.substr(sent);
    busy_ = true;
    return Result::handed;
}

void DirectWriter::posted() {
    std::lock_guard lock(mutex_);
    ++posted_;
}

void DirectWriter::delivered() {
    std::lock_guard lock(mutex_);
    --posted_;
}

void DirectWriter::setReady(bool ready) {
    std::lock_guard lock(mutex_);
    ready_ = ready;
}

void DirectWriter::setSocket(int fd, bool writing) {
    std::lock_guard lock(mutex_);
    fd_ = fd;
    carry_.clear();
    busy_ = writing;
}

void DirectWriter::releaseSocket(int fd) {
    std::lock_guard lock(mutex_);
    if (fd_ != fd) return;
    fd_ = -1;
    // A rest left for a connection that is gone goes nowhere.
    carry_.clear();
    busy_ = false;
}

std::string DirectWriter::beginWrites() {
    std::lock_guard lock(mutex_);
    busy_ = true;
    return std::exchange(carry_, {});
}

void DirectWriter::endWrites() {
    std::lock_guard lock(mutex_);
    // A rest still waiting keeps direct writes off; otherwise a new frame could cut into a
    // half-sent one.
    if (carry_.empty()) busy_ = false;
}

std::size_t DirectWriter::writtenAtOnce() const {
    std::lock_guard lock(mutex_);
    return writtenAtOnce_;
}

}  // namespace sio::detail
