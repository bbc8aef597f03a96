/*
 * Runs a client's Engine.IO and Socket.IO session over one transport at a time: it connects,
 * answers pings, passes on events and reconnects after a delay. Frames from the transport go
 * through handleFrame() and handleMessage(), and the results are queued by report() and setState()
 * for the inbox that the frame thread empties. stopTransport() ends a connection and raises
 * epoch_, by which late handlers of the old one see that they are stale. Members are used without
 * a lock, so calls must not overlap each other or the timer and transport handlers.
 */
#include "manager.h"

#include "log.h"
#include "socket_packet.h"

namespace sio::detail {

namespace net = boost::asio;

// target_ and backoff_ are computed from url_ and options_, which must therefore be declared
// before them in the class: members are initialised in declaration order, not in the order of this
// list.
Manager::Manager(net::io_context& io, ServerUrl url, Options options, Inbox& inbox,
                 net::ssl::context* tls, DirectWriter* direct)
    : io_(io),
      url_(std::move(url)),
      options_(std::move(options)),
      target_(handshakeTarget(url_, options_.query)),
      inbox_(inbox),
      tls_(tls),
      direct_(direct),
      backoff_(options_.reconnectionDelay, options_.reconnectionDelayMax,
               options_.randomizationFactor),
      connectTimer_(io),
      pingTimer_(io),
      reconnectTimer_(io) {}

void Manager::open(std::uint64_t generation) {
    // Taken over even when a session is already running. Its later reports then carry the new
    // number, while the connection is left as it is.
    generation_ = generation;
    if (state_ != ManagerState::closed) return;
    backoff_.reset();
    setState(ManagerState::opening);
    startAttempt();
}

void Manager::close(std::uint64_t generation) {
    generation_ = generation;
    if (direct_) direct_->setReady(false);
    sendBuffer_.clear();
    // Has to come before stopTransport(), which closes and releases the transport. A close asked
    // for by the caller reports no disconnect, just the change of state.
    if (transport_ && connected_) transport_->send(encodeDisconnect());
    stopTransport();
    reconnectTimer_.cancel();
    connected_ = false;
    backoff_.reset();
    setState(ManagerState::closed);
}

void Manager::shutdown() {
    reporting_ = false;
    close(generation_);
}

void Manager::flushDirect() {
    if (transport_) transport_->flushDirect();
}

// The frame thread finds a malformed event some time after it arrived. If that connection has
// ended since, epoch_ has moved on and the newer connection is not dropped for it.
void Manager::parseError(std::uint64_t epoch, const std::string& detail) {
    if (epoch == epoch_ && transport_) drop("parse error", detail);
}

void Manager::emit(std::string frame) {
    // connected_ means that the namespace has answered, which comes after the open packet. Until
    // then frames wait in sendBuffer_, which survives a lost connection and is emptied by the
    // CONNECT answer or by close().
    if (connected_ && transport_)
        transport_->send(std::move(frame));
    else
        sendBuffer_.push_back(std::move(frame));
}

void Manager::startAttempt() {
    stopTransport();
    auto epoch = epoch_;
    SIO_LOG_DEBUG("connecting to {}:{}{}", url_.host, url_.port, target_);
    transport_ = makeTransport(io_, url_, target_, options_.maxPayload, tls_, direct_);
    connectTimer_.expires_after(options_.timeout);
    connectTimer_.async_wait([this, epoch](boost::system::error_code ec) {
        // cancel() cannot recall a handler already queued with success, so epoch and engineOpen_
        // are tested too. This timeout covers the time up to the open packet, not the namespace's
        // answer.
        if (!ec && epoch == epoch_ && !engineOpen_) attemptFailed("timeout");
    });
    Transport::Handlers handlers;
    handlers.onFrames = [this, epoch](const std::vector<std::string_view>& frames) {
        // Reports of one read reach the inbox together: one lock for the lot.
        batching_ = true;
        std::size_t bytes = 0;
        for (auto frame : frames) bytes += frame.size();
        pending_.texts.reserve(pending_.texts.size() + bytes);
        pending_.entries.reserve(pending_.entries.size() + frames.size());
        for (auto frame : frames) {
            // A frame can end the connection, as a close packet does; the rest of the same read is
            // then stale.
            if (epoch != epoch_) break;
            handleFrame(frame);
        }
        batching_ = false;
        flushReports();
    };
    handlers.onEnd = [this, epoch](TransportEnd end, const std::string& detail) {
        if (epoch != epoch_) return;
        if (!engineOpen_) return attemptFailed(detail);
        drop(end == TransportEnd::closed_by_peer ? "transport close" : "transport error", detail);
    };
    transport_->start(std::move(handlers));
}

// Leaves connected_ alone, so that callers can still tell whether a disconnect is to be reported.
// It may be called without a transport and still raises the epoch.
void Manager::stopTransport() {
    if (direct_) direct_->setReady(false);
    ++epoch_;
    connectTimer_.cancel();
    pingTimer_.cancel();
    engineOpen_ = false;
    if (transport_) {
        transport_->close();
        transport_.reset();
    }
}

void Manager::attemptFailed(const std::string& detail) {
    SIO_LOG_DEBUG("connection attempt failed: {}", detail);
    ReportBatch batch(*this);
    stopTransport();
    report(InboxEntry::Kind::connect_error, {}, Json{{"message", detail}});
    if (options_.reconnection)
        reconnect();
    else
        setState(ManagerState::closed);
}

void Manager::drop(const char* reason, const std::string& detail) {
    SIO_LOG_INFO("connection lost: {} ({})", reason, detail);
    ReportBatch batch(*this);
    stopTransport();
    // A connection lost between the open packet and the CONNECT answer was never usable, so it
    // counts as a connect_error. `detail` goes to the log only.
    if (connected_) {
        connected_ = false;
        report(InboxEntry::Kind::disconnect, reason);
    } else {
        report(InboxEntry::Kind::connect_error, {}, Json{{"message", reason}});
    }
    if (options_.reconnection)
        reconnect();
    else
        setState(ManagerState::closed);
}

void Manager::reconnect() {
    if (backoff_.attempts() >= options_.reconnectionAttempts) {
        SIO_LOG_INFO("giving up after {} reconnection attempts", backoff_.attempts());
        setState(ManagerState::closed);
        return;
    }
    auto delay = backoff_.next();
    SIO_LOG_DEBUG("reconnection attempt {} in {} ms", backoff_.attempts(), delay.count());
    setState(ManagerState::reconnecting);
    // Both callers have run stopTransport() by now, so this is the newest epoch, and a later
    // close() makes the wait stale.
    auto epoch = epoch_;
    reconnectTimer_.expires_after(delay);
    reconnectTimer_.async_wait([this, epoch](boost::system::error_code ec) {
        if (!ec && epoch == epoch_ && state_ == ManagerState::reconnecting) startAttempt();
    });
}

void Manager::handleFrame(std::string_view frame) {
    if (frame.empty()) {
        SIO_LOG_WARN("dropped a binary or empty frame");
        return;
    }
    std::string error;
    auto packet = decodeEnginePacket(frame, error);
    // An undecodable Engine.IO packet is skipped and the connection lives on, whereas a malformed
    // Socket.IO packet drops it in handleMessage().
    if (!packet) {
        SIO_LOG_WARN("dropped an Engine.IO packet: {} (first byte 0x{:02x})", error,
                     static_cast<unsigned char>(frame.front()));
        return;
    }
    if (!engineOpen_) {
        if (packet->type == EnginePacketType::open)
            handleOpen(packet->data);
        else
            SIO_LOG_WARN("dropped a packet that came before the open packet");
        return;
    }
    switch (packet->type) {
        case EnginePacketType::ping:
            // The server pings and the client answers; "3" is the pong packet.
            transport_->send("3");
            resetPingTimer();
            break;
        case EnginePacketType::message:
            handleMessage(packet->data);
            break;
        case EnginePacketType::close:
            drop("transport close", "close packet");
            break;
        case EnginePacketType::open:
            SIO_LOG_WARN("dropped a second open packet");
            break;
        default:  // pong, upgrade, noop: nothing to do on a WebSocket-only session
            break;
    }
}

void Manager::handleOpen(std::string_view data) {
    std::string error;
    auto info = parseOpenPacket(data, error);
    if (!info) return attemptFailed("invalid open packet: " + error);
    openInfo_ = *info;
    connectTimer_.cancel();
    engineOpen_ = true;
    backoff_.reset();
    setState(ManagerState::open);
    resetPingTimer();
    transport_->send(encodeConnect(options_.auth));
}

void Manager::resetPingTimer() {
    auto epoch = epoch_;
    // With an interval of 25 s and a timeout of 20 s, 45 s without a ping end the connection.
    // Setting the expiry cancels the earlier wait, whose handler then gets an error and does
    // nothing.
    pingTimer_.expires_after(openInfo_.pingInterval + openInfo_.pingTimeout);
    pingTimer_.async_wait([this, epoch](boost::system::error_code ec) {
        if (!ec && epoch == epoch_) drop("ping timeout", "no ping from the server");
    });
}

void Manager::handleMessage(std::string_view text) {
    std::string error;
    // An event's payload is parsed and built on the frame thread, which also frees it: values
    // never cross threads, and the text is parsed once. The frame thread reports a malformed one
    // back (parseError).
    auto packet = decodeSocketPacket(text, error, true);
    if (!packet) {
        SIO_LOG_WARN("malformed Socket.IO packet ({}): {:.80}", error, std::string(text));
        return drop("parse error", error);
    }
    if (packet->nsp != "/") {
        SIO_LOG_DEBUG("ignored a packet for namespace {}", packet->nsp);
        return;
    }
    switch (packet->type) {
        case SocketPacketType::connect: {
            // find() on a payload that is not an object returns end(), so that case is refused
            // here too.
            auto sid = packet->payload.find("sid");
            if (sid == packet->payload.end() || !sid->is_string())
                return drop("parse error", "CONNECT answer without sid");
            connected_ = true;
            report(InboxEntry::Kind::connect, sid->get<std::string>());
            // Buffered frames are handed over before direct writing is allowed; the other way
            // round, a new emit could overtake older ones.
            for (auto& frame : sendBuffer_) transport_->send(std::move(frame));
            sendBuffer_.clear();
            // From now on the frame thread may write its emits itself (in turn with this queue).
            if (direct_) direct_->setReady(true);
            break;
        }
        case SocketPacketType::disconnect:
            SIO_LOG_INFO("disconnected by the server");
            // A disconnect by the server is final: there is no reconnect, whatever the options
            // say.
            stopTransport();
            if (connected_) {
                connected_ = false;
                report(InboxEntry::Kind::disconnect, "io server disconnect");
            }
            setState(ManagerState::closed);
            break;
        case SocketPacketType::event: {
            if (!connected_) {
                SIO_LOG_WARN("dropped an event that came before the namespace was connected");
                return;
            }
            report(InboxEntry::Kind::event, {}, nullptr, packet->eventText);
            // Tested after the event was counted: with a limit of 1000, 1000 events may wait and
            // the next one ends the connection.
            if (overflowing()) return overflow();
            break;
        }
        case SocketPacketType::connect_error: {
            // Receivers get an object either way: a bare "no" becomes {"message":"no"}. A refusal
            // is not retried.
            Json error = packet->payload.is_object()
                             ? std::move(packet->payload)
                             : Json{{"message", std::move(packet->payload)}};
            SIO_LOG_INFO("the server refused the connection: {}", error.dump());
            stopTransport();
            connected_ = false;
            report(InboxEntry::Kind::connect_error, {}, std::move(error));
            setState(ManagerState::closed);
            break;
        }
        case SocketPacketType::ack:
            break;  // this client never asks for acknowledgements
        default:
            SIO_LOG_WARN("dropped a binary packet (not supported)");
            break;
    }
}

bool Manager::overflowing() const {
    return inbox_.waitingEvents() > options_.maxWaitingEvents ||
           inbox_.waitingBytes() > options_.maxWaitingBytes;
}

// The peer sends faster than the frame thread takes: what waits is stale by the time it would be
// handled, and holding more of it would grow without end. The connection goes like a broken one.
void Manager::overflow() {
    const std::string detail = std::to_string(inbox_.waitingEvents()) + " events, " +
                               std::to_string(inbox_.waitingBytes()) + " bytes waiting";
    SIO_LOG_WARN("the inbox is full ({}): dropping the connection", detail);
    inbox_.dropEventsUpTo(eventSeq_);
    drop("inbox overflow", detail);
}

void Manager::setState(ManagerState state) {
    if (state == state_) return;
    state_ = state;
    InboxEntry entry;
    entry.kind = InboxEntry::Kind::state;
    entry.state = state;
    push(std::move(entry));
}

void Manager::push(InboxEntry entry) {
    if (!reporting_) return;
    entry.generation = generation_;
    entry.epoch = epoch_;
    pending_.entries.push_back(std::move(entry));
    if (!batching_) flushReports();
}

void Manager::flushReports() {
    if (pending_.entries.empty()) return;
    inbox_.push(pending_);
    if (options_.onInbox) options_.onInbox();
}

// A drop or failed attempt reaches the frame thread in one piece with the state it leads to:
// a poll that hands over the disconnect also hands over "reconnecting" (or "closed").
Manager::ReportBatch::ReportBatch(Manager& m) : m_(m), outer_(!m.batching_) {
    // outer_ was set before this line, so only the outermost batch flushes. While onFrames runs,
    // batching_ is already set and the flush is left to it.
    m_.batching_ = true;
}
Manager::ReportBatch::~ReportBatch() {
    if (!outer_) return;
    m_.batching_ = false;
    m_.flushReports();
}

void Manager::report(InboxEntry::Kind kind, std::string text, Json value,
                     std::string_view eventText) {
    InboxEntry entry;
    entry.kind = kind;
    entry.text = std::move(text);
    entry.value = std::move(value);
    // An offset rather than a view, since the shared text may move as it grows. Events of 10 and
    // 15 bytes in a fresh batch get offsets 0 and 10.
    entry.textOffset = pending_.texts.size();
    entry.textLength = eventText.size();
    // Announced now and not at the flush, because overflowing() is asked while the batch is still
    // held back. After shutdown() the entry is discarded by push(), so it must not be counted.
    if (kind == InboxEntry::Kind::event && reporting_) {
        entry.seq = ++eventSeq_;
        entry.bytes = sizeof(InboxEntry) + eventText.size();
        inbox_.addEvent(entry.bytes);
    }
    pending_.texts.append(eventText);
    push(std::move(entry));
}

}  // namespace sio::detail
