/*
 * Lets one frame thread use a connection that an I/O thread runs. Calls travel out as tasks posted
 * to the io_context or, for an emit while connected, straight through the direct writer. What
 * happens on the connection comes back as inbox entries, which poll() takes in order and
 * dispatch() turns into state changes and handler calls. Starting or closing a session raises a
 * generation number, and poll() drops entries that carry another one. The frame-side fields have
 * no lock, so the public methods belong on the thread that polls.
 */
#include <sio/client.h>

#include <optional>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <openssl/ssl.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>

#include "direct_writer.h"
#include "inbox.h"
#include "json_parser.h"
#include "log.h"
#include "manager.h"
#include "socket_packet.h"
#include "url.h"

namespace sio {

namespace net = boost::asio;

const char* toString(ManagerState state) {
    switch (state) {
        case ManagerState::closed:
            return "closed";
        case ManagerState::opening:
            return "opening";
        case ManagerState::open:
            return "open";
        case ManagerState::reconnecting:
            return "reconnecting";
    }
    return "?";
}

namespace {

// Server certificates are checked against the default locations plus caFile when one is given. A
// file that cannot be loaded throws, which ends the Client constructor before its thread starts.
std::optional<net::ssl::context> makeTlsContext(const Options& options) {
    net::ssl::context context(net::ssl::context::tls_client);
    // TLS 1.2 at least, whatever the system's OpenSSL configuration allows.
    if (SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION) != 1)
        throw std::runtime_error("sio: TLS 1.2 cannot be required of this OpenSSL");
    context.set_default_verify_paths();
    if (!options.caFile.empty()) context.load_verify_file(options.caFile);
    context.set_verify_mode(net::ssl::verify_peer);
    return context;
}

}  // namespace

// Declaration order matters: members are destroyed in reverse, so the manager goes before the
// io_context, TLS context, inbox and direct writer it was given.
struct Client::Impl {
    // I/O side
    net::io_context io{1};  // one thread runs it
    // Keeps run() from returning while nothing is pending; the destructor releases it.
    net::executor_work_guard<net::io_context::executor_type> work = net::make_work_guard(io);
    std::optional<net::ssl::context> tls;
    detail::Inbox inbox;
    detail::DirectWriter direct;
    std::optional<detail::Manager> manager;
    std::thread thread;

    // Frame side
    std::uint64_t generation = 0;
    ManagerState state = ManagerState::closed;
    bool connected = false;
    std::string sid;
    std::unordered_map<std::string, std::shared_ptr<EventHandler>> events;
    ConnectHandler onConnect;
    DisconnectHandler onDisconnect;
    ConnectErrorHandler onConnectError;
    std::vector<detail::InboxChunk> chunks;    // taken from the inbox, not all handled yet
    std::size_t nextChunk = 0, nextEntry = 0;  // the first entry not handled yet
    std::vector<detail::InboxChunk> fresh;     // reused by poll()
    bool polling = false;
    Json args;                   // the arguments of the event being handled
    std::vector<Json*> scratch;  // reused by dismantle
    // Parses event payloads on the frame thread, which builds, uses and frees their values.
    detail::JsonParser parser{detail::kMaxJsonDepth};
    std::uint64_t malformedEpoch = 0;  // a transport that sent a malformed event: no more of it

    void dispatch(detail::InboxEntry& entry, const detail::InboxChunk& chunk);
};

Client::Client(const std::string& url, Options options) : impl_(std::make_unique<Impl>()) {
    std::string error;
    auto parsed = detail::parseServerUrl(url, error);
    if (!parsed) throw std::invalid_argument("sio: " + error + ": " + url);
    if (parsed->tls) impl_->tls = makeTlsContext(options);
    bool autoConnect = options.autoConnect;
    impl_->manager.emplace(impl_->io, std::move(*parsed), std::move(options), impl_->inbox,
                           impl_->tls ? &*impl_->tls : nullptr, &impl_->direct);
    // Started once the manager exists, since posted tasks dereference it.
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
    if (autoConnect) open();
}

// Shutdown is queued first, then the guard goes, and run() returns once no work is left. Joining
// before Impl is freed keeps the raw pointers in posted tasks valid. Must not run inside a
// handler, because poll() goes on using Impl afterwards.
Client::~Client() {
    auto* impl = impl_.get();
    net::post(impl->io, [impl] { impl->manager->shutdown(); });
    impl->work.reset();
    impl->thread.join();
}

void Client::open() {
    // The state changes here and not when the manager answers, so a second open() before the next
    // poll() does nothing.
    if (impl_->state != ManagerState::closed) return;
    auto generation = ++impl_->generation;
    impl_->state = ManagerState::opening;
    auto* impl = impl_.get();
    net::post(impl->io, [impl, generation] { impl->manager->open(generation); });
}

void Client::close() {
    // Entries of the old session become stale: opened as generation 1 and closed as 2, whatever is
    // tagged 1 is dropped by poll(). That includes a disconnect entry, which is why this method
    // calls the handler itself.
    auto generation = ++impl_->generation;
    auto* impl = impl_.get();
    net::post(impl->io, [impl, generation] { impl->manager->close(generation); });
    impl_->state = ManagerState::closed;
    bool wasConnected = impl_->connected;
    impl_->connected = false;
    impl_->sid.clear();
    if (wasConnected && impl_->onDisconnect) {
        // A copy, since the handler may install another one while it runs. The fields are already
        // those of a closed client, so it may also call open().
        auto handler = impl_->onDisconnect;
        handler("io client disconnect");
    }
}

// An array is taken as the argument list and anything else as one argument: 5 becomes [5], null
// becomes [null], and one array argument must be passed as [[1,2]]. True means the frame was
// written or queued, not that the server got it.
bool Client::emitArgs(std::string_view event, Json args) {
    std::string frame;
    try {
        frame = detail::encodeEvent(event, args.is_array() ? args : Json::array({args}));
    } catch (const std::exception& e) {
        SIO_LOG_WARN("cannot encode event {}: {}", std::string(event), e.what());
        return false;
    }
    auto* impl = impl_.get();
    // Connected with nothing on its way: written at once, without waking the I/O thread.
    if (impl->connected) {
        switch (impl->direct.write(frame)) {
            case detail::DirectWriter::Result::written:
                return true;
            case detail::DirectWriter::Result::handed:
                net::post(impl->io, [impl] { impl->manager->flushDirect(); });
                return true;
            case detail::DirectWriter::Result::refused:
                break;
        }
    }
    // Counted before the task is posted, so that direct writes hold back until the manager has
    // this frame; otherwise a later emit could overtake it.
    impl->direct.posted();
    net::post(impl->io, [impl, frame = std::move(frame)]() mutable {
        impl->manager->emit(std::move(frame));
        impl->direct.delivered();
    });
    return true;
}

std::size_t Client::emitsWrittenAtOnce() const {
    return impl_->direct.writtenAtOnce();
}

// One handler per event name, the latest winning. It is held by shared_ptr so that dispatch() can
// keep it alive through a call that replaces or removes it.
void Client::on(const std::string& event, EventHandler handler) {
    if (handler)
        impl_->events[event] = std::make_shared<EventHandler>(std::move(handler));
    else
        impl_->events.erase(event);
}

void Client::onConnect(ConnectHandler handler) {
    impl_->onConnect = std::move(handler);
}
void Client::onDisconnect(DisconnectHandler handler) {
    impl_->onDisconnect = std::move(handler);
}
void Client::onConnectError(ConnectErrorHandler handler) {
    impl_->onConnectError = std::move(handler);
}

ManagerState Client::state() const {
    return impl_->state;
}
bool Client::connected() const {
    return impl_->connected;
}
// Refers to the live string, which is empty while disconnected and changes in poll() and close();
// copy it to keep it.
const std::string& Client::id() const {
    return impl_->sid;
}

// Returns the number of entries consumed, stale ones included, so it can exceed maxEntries. With
// entries state, connect, three events and disconnect and a bound of 2, the first call returns 4
// and stops at the third event; the next returns 2.
std::size_t Client::poll(std::size_t maxEntries) {
    if (impl_->polling) return 0;  // a handler that polls again would reorder its own batch
    impl_->polling = true;
    Impl& m = *impl_;
    // What arrived since goes behind what a bounded poll left waiting.
    m.inbox.takeAll(m.fresh);
    for (auto& chunk : m.fresh) m.chunks.push_back(std::move(chunk));
    m.fresh.clear();
    // Only events count toward the bound: a connection's state changes are cheap and stay
    // together (a drop and the state it leaves are seen in one poll).
    std::size_t handled = 0, events = 0;
    while (m.nextChunk < m.chunks.size()) {
        detail::InboxChunk& chunk = m.chunks[m.nextChunk];
        if (m.nextEntry >= chunk.entries.size()) {
            ++m.nextChunk;
            m.nextEntry = 0;
            continue;
        }
        detail::InboxEntry& entry = chunk.entries[m.nextEntry];
        const bool event = entry.kind == detail::InboxEntry::Kind::event;
        // Events of a connection dropped for falling behind are stale: dropped, no share.
        const bool current =
            entry.generation == m.generation && !(event && entry.seq <= m.inbox.droppedUpTo());
        // Leaves before advancing, so this event is the first one of the next poll().
        if (current && event && events >= maxEntries) break;
        ++m.nextEntry;
        ++handled;
        // Stale events are taken off too, or the inbox's waiting counts would never come back
        // down.
        if (event) m.inbox.eventDone(entry.bytes);
        if (!current) continue;  // of a closed session: dropped, no share
        if (event) ++events;
        try {
            m.dispatch(entry, chunk);
        } catch (const std::exception& e) {
            SIO_LOG_WARN("a handler threw: {}", e.what());
        }
    }
    if (m.nextChunk < m.chunks.size() && m.nextEntry >= m.chunks[m.nextChunk].entries.size()) {
        ++m.nextChunk;
        m.nextEntry = 0;
    }
    // Handled chunks go back to the inbox for reuse.
    if (m.nextChunk > 0) {
        std::vector<detail::InboxChunk> spent;
        spent.reserve(m.nextChunk);
        for (std::size_t i = 0; i < m.nextChunk; ++i) spent.push_back(std::move(m.chunks[i]));
        // nextEntry stays as it is: with nextChunk 2 and nextEntry 5, the third chunk moves to the
        // front and its first five entries still count as handled.
        m.chunks.erase(m.chunks.begin(),
                       m.chunks.begin() + static_cast<std::ptrdiff_t>(m.nextChunk));
        m.nextChunk = 0;
        m.inbox.recycle(spent);
    }
    impl_->polling = false;
    return handled;
}

// Counts entries poll() has taken but not handled, not those still in the inbox. Chunks of 4 and 3
// entries with one handled give 7 - 1 = 6.
std::size_t Client::waiting() const {
    const Impl& m = *impl_;
    std::size_t n = 0;
    for (std::size_t i = m.nextChunk; i < m.chunks.size(); ++i) n += m.chunks[i].entries.size();
    if (m.nextChunk < m.chunks.size())
        n -= std::min(m.nextEntry, m.chunks[m.nextChunk].entries.size());
    return n;
}

void Client::Impl::dispatch(detail::InboxEntry& entry, const detail::InboxChunk& chunk) {
    using Kind = detail::InboxEntry::Kind;
    switch (entry.kind) {
        case Kind::state:
            state = entry.state;
            break;
        case Kind::connect:
            connected = true;
            sid = std::move(entry.text);
            if (onConnect) {
                auto handler = onConnect;
                handler();
            }
            break;
        case Kind::disconnect:
            connected = false;
            sid.clear();
            if (onDisconnect) {
                auto handler = onDisconnect;
                handler(entry.text);
            }
            break;
        case Kind::connect_error:
            if (onConnectError) {
                auto handler = onConnectError;
                handler(entry.value);
            }
            break;
        case Kind::event: {
            // More events of the same transport may already be waiting behind the malformed one,
            // since the manager learns of the error later, through a task on its own thread; they
            // are skipped here.
            if (entry.epoch == malformedEpoch) break;
            std::string name, error;
            if (!detail::decodeEventPayload(chunk.textOf(entry), parser, name, args, error)) {
                // As for any malformed packet: the connection is dropped ("parse error") and
                // reconnects; what else came on it is not handled.
                SIO_LOG_WARN("malformed Socket.IO packet ({}): {:.80}", error,
                             std::string(chunk.textOf(entry)));
                malformedEpoch = entry.epoch;
                net::post(
                    io, [this, epoch = entry.epoch, error] { manager->parseError(epoch, error); });
                break;
            }
            auto it = events.find(name);
            if (it != events.end()) {
                auto handler = it->second;  // the handler may replace itself
                (*handler)(args);
            }
            detail::dismantle(args, scratch);
            args = nullptr;
            break;
        }
    }
}

}  // namespace sio
