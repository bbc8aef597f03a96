// One WebSocket connection: TCP (with TCP_NODELAY), optional TLS, the HTTP upgrade, a read loop
// that hands over every message of one read at once, and a write queue with one write in flight.
// Knows frames, not Engine.IO. Lives on the I/O thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>

#include "url.h"

namespace sio::detail {

enum class TransportEnd {
    closed_by_peer,  // close frame or end of stream
    error,           // anything else: refused, reset, TLS failure, too large a message, ...
};

class Transport {
  public:
    struct Handlers {
        // The text messages that one read completed, in order; a binary message shows as an
        // empty view. The views are valid during the call only.
        std::function<void(const std::vector<std::string_view>&)> onFrames;
        std::function<void(TransportEnd, const std::string& detail)> onEnd;  // at most once
    };

    virtual ~Transport() = default;
    // Resolves, connects and upgrades, then reads until the end.
    virtual void start(Handlers handlers) = 0;
    virtual void send(std::string_view message) = 0;
    // Writes what a direct write of the frame thread left over (see direct_writer.h).
    virtual void flushDirect() = 0;
    // Sends a close frame after the queued writes and tears the connection down, waiting at most
    // about a second for the peer. No handler runs after this call, nor after abort().
    virtual void close() = 0;
    virtual void abort() = 0;
};

class DirectWriter;

// tls: the context for wss (nullptr for ws); it must outlive the transport. direct: the frame
// thread's writer, used over plain TCP only (may be null); it must outlive the transport.
std::shared_ptr<Transport> makeTransport(boost::asio::io_context& io, const ServerUrl& url,
                                         std::string target, std::size_t maxMessage,
                                         boost::asio::ssl::context* tls, DirectWriter* direct);

}  // namespace sio::detail
