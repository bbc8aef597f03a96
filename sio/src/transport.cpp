/*
 * Runs one WebSocket connection as a chain of asynchronous steps: resolve, connect, TLS handshake
 * where needed, HTTP upgrade, then a read loop beside a write queue. Each step's completion
 * handler starts the next one or ends in fail(), which reports to the owner through onEnd. Three
 * flags steer it: open_ allows writes, stopped_ silences the handlers, and closeQueued_ keeps the
 * read loop going after a close frame. Over plain TCP the socket is also lent to the DirectWriter,
 * so asynchronous writes are bracketed by beginWrites and endWrites, and the socket is taken back
 * before it closes.
 */
#include "transport.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <optional>
#include <random>
#include <type_traits>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "direct_writer.h"
#include "ws_frames.h"

// The WebSocket framing is our own (ws_frames.h) rather than Beast's websocket::stream, which was
// measured in its place (README, "The Socket.IO client's own parts"): with the messages of one
// read handed over together it receives as fast, but its round trip is slower than the node
// client's. The lead comes from the direct write (direct_writer.h): the frame thread writes an
// emit's frame to the socket itself, which needs our own frame encoder and a socket that nothing
// else writes to behind our back, while Beast's stream writes its pongs and close frames on its
// own. Beast still parses the HTTP upgrade answer.

namespace sio::detail {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

namespace {

constexpr auto kCloseGrace = std::chrono::seconds(1);
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::uint16_t kNormalClosure = 1000;

// Stream is a plain TCP socket or a TLS stream around one. The pending operations hold a
// shared_ptr to the object, so it lives until the last of them completes, even if the owner lets
// go earlier; it must therefore be owned by a shared_ptr before start().
template <class Stream>
class WsTransport final : public Transport,
                          public std::enable_shared_from_this<WsTransport<Stream>> {
  public:
    static constexpr bool kTls = !std::is_same_v<Stream, tcp::socket>;

    // With TLS the direct writer is dropped: bytes written straight to the descriptor would bypass
    // the encryption and break the record stream.
    WsTransport(net::io_context& io, const ServerUrl& url, std::string target,
                std::size_t maxMessage, ssl::context* tls, DirectWriter* direct)
        : direct_(kTls ? nullptr : direct),
          resolver_(io),
          stream_(makeStream(io, tls)),
          graceTimer_(io),
          url_(url),
          target_(std::move(target)),
          maxMessage_(maxMessage),
          parser_(maxMessage),
          random_(std::random_device{}()) {}

    // The grace timer runs only while closing, so a time limit on the connection attempt is the
    // caller's to keep, by calling close() or abort().
    void start(Handlers handlers) override {
        handlers_ = std::move(handlers);
        resolver_.async_resolve(url_.host, url_.port,
                                [self = this->shared_from_this()](error_code ec, auto results) {
                                    self->onResolve(ec, results);
                                });
    }

    // Messages sent before the upgrade is done wait in writeQueue_, and onUpgradeAnswer starts
    // writing them.
    void send(std::string_view message) override {
        if (stopped_) return;
        queueFrame(WsOpcode::text, message);
    }

    void flushDirect() override {
        if (stopped_) return;
        takeCarry();
        // If a write is in flight, onWrite carries on with the queue and calls endWrites once it
        // is empty. With nothing queued no write will complete, so endWrites has to be called
        // here.
        if (!writeQueue_.empty()) {
            if (open_ && !writing_) writeNext();
        } else if (direct_ && sharedFd_ >= 0) {
            direct_->endWrites();
        }
    }

    void close() override {
        releaseSocket();
        if (stopped_) return;
        // Handlers stay in place (one may be running right now); stopped_ keeps them from running.
        stopped_ = true;
        resolver_.cancel();
        // Before the upgrade there is no WebSocket to send a close frame on. Closing the socket
        // makes the pending step complete, and its handler returns on stopped_.
        if (!open_) return tearDown();
        // The close frame goes after the queued writes, so that a last packet still goes out.
        sendClose(kNormalClosure);
        graceTimer_.expires_after(kCloseGrace);
        graceTimer_.async_wait([self = this->shared_from_this()](error_code ec) {
            if (!ec) self->tearDown();
        });
    }

    // Unlike close(), this sends no close frame and gives up whatever is still queued.
    void abort() override {
        releaseSocket();
        stopped_ = true;
        resolver_.cancel();
        tearDown();
    }

  private:
    static Stream makeStream(net::io_context& io, ssl::context* tls) {
        if constexpr (kTls)
            return Stream(io, *tls);
        else
            return Stream(io);
    }

    tcp::socket& socket() {
        if constexpr (kTls)
            return stream_.next_layer();
        else
            return stream_;
    }

    // The handlers are moved out first, so onEnd can't run twice and what they captured stays
    // alive during the call. onEnd comes last, when the socket is already closed and this object
    // has nothing left to do, so the owner may replace the transport from inside it.
    void fail(TransportEnd end, const std::string& detail) {
        releaseSocket();
        if (stopped_) return;
        stopped_ = true;
        auto handlers = std::move(handlers_);
        handlers_ = {};
        tearDown();
        if (handlers.onEnd) handlers.onEnd(end, detail);
    }

    void fail(error_code ec, const char* step) {
        // stream_truncated is a TCP close without the TLS closing message, so it counts as the
        // peer hanging up just like a plain end of file. A reset or a refusal is an error.
        bool byPeer = ec == net::error::eof || ec == ssl::error::stream_truncated;
        fail(byPeer ? TransportEnd::closed_by_peer : TransportEnd::error,
             std::string(step) + ": " + ec.message());
    }

    // The frame thread writes to this socket no more (before it closes, or any close frame).
    void releaseSocket() {
        // Setting sharedFd_ to -1 makes repeated calls harmless; close(), fail() and tearDown()
        // can all pass here for the same connection.
        if (direct_ && sharedFd_ >= 0) direct_->releaseSocket(sharedFd_);
        sharedFd_ = -1;
    }

    // A rest that a direct write left goes before anything queued after it.
    void takeCarry() {
        if (!direct_ || sharedFd_ < 0) return;
        std::string rest = direct_->beginWrites();
        if (!rest.empty()) writeQueue_.push_back(std::move(rest));
    }

    // May run more than once, so errors from an already closed socket are ignored. Closing it also
    // makes pending reads and writes complete, which releases their hold on this object.
    void tearDown() {
        releaseSocket();
        graceTimer_.cancel();
        error_code ignored;
        socket().shutdown(tcp::socket::shutdown_both, ignored);
        socket().close(ignored);
    }

    void onResolve(error_code ec, const tcp::resolver::results_type& results) {
        if (stopped_) return;
        if (ec) return fail(ec, "resolve");
        net::async_connect(socket(), results,
                           [self = this->shared_from_this()](error_code ec, const tcp::endpoint&) {
                               self->onConnect(ec);
                           });
    }

    void onConnect(error_code ec) {
        if (stopped_) return;
        if (ec) return fail(ec, "connect");
        // Small frames must not sit in the kernel waiting for a delayed acknowledgement.
        socket().set_option(tcp::no_delay(true), ec);
        if constexpr (kTls) {
            // The server name travels in the first handshake message, so it has to be set before
            // async_handshake. The same host is then matched against the certificate.
            if (!SSL_set_tlsext_host_name(stream_.native_handle(), url_.host.c_str()))
                return fail(TransportEnd::error, "TLS: cannot set the server name");
            stream_.set_verify_mode(ssl::verify_peer);
            stream_.set_verify_callback(ssl::host_name_verification(url_.host));
            stream_.async_handshake(ssl::stream_base::client,
                                    [self = this->shared_from_this()](error_code ec) {
                                        if (self->stopped_) return;
                                        if (ec) return self->fail(ec, "TLS handshake");
                                        self->upgrade();
                                    });
        } else {
            upgrade();
        }
    }

    void upgrade() {
        std::array<unsigned char, 16> nonce;
        for (auto& b : nonce) b = static_cast<unsigned char>(random_());
        // 16 random bytes give a key of 24 characters. It is kept because the accept value in the
        // answer is checked against it.
        key_ = base64(nonce.data(), nonce.size());
        // A colon in the host means an IPv6 address, stored without brackets; "::1" with port 3000
        // must be sent as "[::1]:3000".
        std::string host =
            url_.host.find(':') != std::string::npos ? "[" + url_.host + "]" : url_.host;
        // request_ is a member because async_write only refers to the bytes, which must outlive
        // this call.
        request_ = "GET " + target_ + " HTTP/1.1\r\nHost: " + host + ":" + url_.port +
                   "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key_ +
                   "\r\nSec-WebSocket-Version: 13\r\nUser-Agent: sio-cpp\r\n\r\n";
        net::async_write(stream_, net::buffer(request_),
                         [self = this->shared_from_this()](error_code ec, std::size_t) {
                             if (self->stopped_) return;
                             if (ec) return self->fail(ec, "WebSocket upgrade");
                             self->readUpgradeAnswer();
                         });
    }

    void readUpgradeAnswer() {
        // A response parser serves a single message, so a fresh one is built in place.
        answer_.emplace();
        answer_->header_limit(16 * 1024);
        http::async_read(stream_, httpBuffer_, *answer_,
                         [self = this->shared_from_this()](error_code ec, std::size_t) {
                             self->onUpgradeAnswer(ec);
                         });
    }

    void onUpgradeAnswer(error_code ec) {
        if (stopped_) return;
        if (ec) return fail(ec, "WebSocket upgrade");
        const auto& answer = answer_->get();
        if (answer.result() != http::status::switching_protocols)
            return fail(TransportEnd::error,
                        "WebSocket upgrade: HTTP " + std::to_string(answer.result_int()));
        if (!beast::iequals(answer[http::field::upgrade], "websocket") ||
            answer[http::field::sec_websocket_accept] != websocketAccept(key_))
            return fail(TransportEnd::error, "WebSocket upgrade: not a WebSocket answer");
        // Bytes after the answer (often the first frame) are the start of the frame stream.
        auto extra = httpBuffer_.cdata();
        readBuffer_.resize(std::max(extra.size(), kReadChunk));
        std::memcpy(readBuffer_.data(), extra.data(), extra.size());
        have_ = extra.size();
        httpBuffer_ = {};
        answer_.reset();
        // From here on writes may start. Messages queued during the connection attempt go first,
        // and only then does the frame thread's writer get the socket, with writing_ telling it
        // whether a write is already in flight.
        open_ = true;
        if (!writeQueue_.empty()) writeNext();
        if (direct_) {
            sharedFd_ = socket().native_handle();
            direct_->setSocket(sharedFd_, writing_);
        }
        processFrames();
        // A handler may have closed the transport during processFrames. After a queued close frame
        // reading goes on, to notice the peer hanging up; after abort() it must not start again.
        if (!stopped_ || closeQueued_) readNext();
    }

    // The buffer only grows (to the largest message plus a chunk); `have_` bytes of it are data.
    void readNext() {
        // Leaves at least one chunk of free space: with 1000 bytes held in a 65536-byte buffer
        // only 64536 are free, so it grows to 66536. Growing can move the data, so this must not
        // run while message views are in use or a read is pending.
        if (readBuffer_.size() - have_ < kReadChunk) readBuffer_.resize(have_ + kReadChunk);
        stream_.async_read_some(net::buffer(readBuffer_.data() + have_, readBuffer_.size() - have_),
                                [self = this->shared_from_this()](error_code ec, std::size_t n) {
                                    self->have_ += n;
                                    self->onRead(ec);
                                });
    }

    void onRead(error_code ec) {
        if (stopped_) {
            // After our close frame the peer's remaining frames are read and dropped until it
            // hangs up (or the grace time ends); in every other case the socket is gone.
            if (ec || !closeQueued_) return tearDown();
            have_ = 0;
            return readNext();
        }
        if (ec) return fail(ec, "read");
        processFrames();
        if (!stopped_ || closeQueued_) readNext();
    }

    // Hands every complete message in the buffer over at once, answers pings and the close.
    void processFrames() {
        events_.clear();
        std::size_t used = parser_.parse(std::string_view(readBuffer_.data(), have_), events_);
        frames_.clear();
        for (const auto& event : events_) {
            switch (event.kind) {
                case WsEvent::Kind::text:
                    frames_.push_back(event.data);
                    break;
                case WsEvent::Kind::binary:
                    frames_.push_back({});
                    break;
                case WsEvent::Kind::ping:
                    // The pong is queued before the messages of this read are delivered, so it
                    // goes out ahead of anything their handler sends.
                    queueFrame(WsOpcode::pong, event.data);
                    break;
                case WsEvent::Kind::pong:
                    break;
                case WsEvent::Kind::close:
                case WsEvent::Kind::error:
                    // Messages that came before the close or the fault are still delivered; events
                    // after it are ignored.
                    deliver();
                    return endByFrame(event);
            }
        }
        deliver();
        if (stopped_) return;
        // Moves an incomplete frame to the front for the next read to finish: with 100 bytes held
        // and 70 used, 30 are kept. It has to follow deliver(), whose views may point into this
        // buffer.
        std::memmove(readBuffer_.data(), readBuffer_.data() + used, have_ - used);
        have_ -= used;
    }

    void deliver() {
        // The handler may call close() or abort(), so callers must look at stopped_ again
        // afterwards.
        if (frames_.empty() || stopped_) return;
        if (handlers_.onFrames) handlers_.onFrames(frames_);
        frames_.clear();
    }

    // Ends the connection after a close frame or a protocol fault. A peer's code is echoed, so
    // 1001 is answered with 1001, but 1005 only stands for "no code given" and must not be sent,
    // so it becomes 1000. stopped_ is set and the close frame queued before onEnd runs, so a
    // close() from inside that handler changes nothing more.
    void endByFrame(const WsEvent& event) {
        releaseSocket();
        if (stopped_) return;
        bool close = event.kind == WsEvent::Kind::close;
        std::string detail = close ? "closed by peer (code " + std::to_string(event.closeCode) + ")"
                                   : std::string("WebSocket: ") + event.error;
        auto handlers = std::move(handlers_);
        handlers_ = {};
        stopped_ = true;
        // Answer with a close frame (the peer's code, or ours for the fault), then hang up.
        sendClose(close ? (event.closeCode == 1005 ? kNormalClosure : event.closeCode)
                        : event.closeCode);
        graceTimer_.expires_after(kCloseGrace);
        graceTimer_.async_wait([self = this->shared_from_this()](error_code ec) {
            if (!ec) self->tearDown();
        });
        if (handlers.onEnd)
            handlers.onEnd(close ? TransportEnd::closed_by_peer : TransportEnd::error, detail);
    }

    // At most one close frame is queued per connection. As closeQueued_ is already set, the frame
    // needs `force` to pass the check in queueFrame, which from now on drops everything else.
    void sendClose(std::uint16_t code) {
        if (closeQueued_) return;
        closeQueued_ = true;
        queueFrame(WsOpcode::close, closePayload(code), true);
    }

    // The leftover of a direct write is taken into the queue first; a new frame in front of it
    // would land in the middle of another one. Each frame gets a new random mask, as the protocol
    // asks of clients.
    void queueFrame(WsOpcode opcode, std::string_view payload, bool force = false) {
        if (closeQueued_ && !force) return;
        takeCarry();
        std::string frame;
        frame.reserve(payload.size() + WsFrameParser::kMaxHeader);
        appendClientFrame(frame, opcode, payload, static_cast<std::uint32_t>(random_()));
        writeQueue_.push_back(std::move(frame));
        if (open_ && !writing_) writeNext();
    }

    // Needs a non-empty queue and no write in flight. The buffer refers to the front string, which
    // stays in the queue until onWrite removes it; appending to a deque doesn't move the strings
    // already there.
    void writeNext() {
        writing_ = true;
        net::async_write(
            stream_, net::buffer(writeQueue_.front()),
            [self = this->shared_from_this()](error_code ec, std::size_t) { self->onWrite(ec); });
    }

    void onWrite(error_code ec) {
        writing_ = false;
        if (ec) {
            // Part of the frame may have gone out, so nothing queued behind it can follow on this
            // connection.
            writeQueue_.clear();
            if (stopped_) return tearDown();
            return fail(ec, "write");
        }
        writeQueue_.pop_front();
        if (!writeQueue_.empty())
            writeNext();
        else if (direct_ && sharedFd_ >= 0)
            direct_->endWrites();
    }

    // Three bytes become four characters, with '=' filling a short last group: the single byte
    // 0x4D gives the indices 19 and 16, hence "TQ==".
    static std::string base64(const unsigned char* data, std::size_t size) {
        static const char* table =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (std::size_t i = 0; i < size; i += 3) {
            unsigned v = unsigned(data[i]) << 16;
            if (i + 1 < size) v |= unsigned(data[i + 1]) << 8;
            if (i + 2 < size) v |= data[i + 2];
            out += table[(v >> 18) & 63];
            out += table[(v >> 12) & 63];
            out += i + 1 < size ? table[(v >> 6) & 63] : '=';
            out += i + 2 < size ? table[v & 63] : '=';
        }
        return out;
    }

    DirectWriter* direct_;
    // It is -1 before the upgrade, after releaseSocket() and for the whole life of a TLS
    // connection.
    int sharedFd_ = -1;  // the socket as the frame thread's writer knows it
    bool writing_ = false;
    tcp::resolver resolver_;
    Stream stream_;
    net::steady_timer graceTimer_;
    ServerUrl url_;
    std::string target_;
    std::size_t maxMessage_;
    WsFrameParser parser_;
    std::mt19937 random_;
    Handlers handlers_;

    std::string key_;
    std::string request_;
    beast::flat_buffer httpBuffer_;
    std::optional<http::response_parser<http::empty_body>> answer_;

    std::vector<char> readBuffer_;
    std::size_t have_ = 0;
    std::vector<WsEvent> events_;
    std::vector<std::string_view> frames_;
    // While writing_ is set, the front string is the one being written.
    std::deque<std::string> writeQueue_;
    bool open_ = false;
    bool stopped_ = false;
    bool closeQueued_ = false;
};

}  // namespace

std::shared_ptr<Transport> makeTransport(net::io_context& io, const ServerUrl& url,
                                         std::string target, std::size_t maxMessage,
                                         ssl::context* tls, DirectWriter* direct) {
    // A wss URL needs a non-null `tls`, because the TLS stream is built from the reference.
    // Nothing touches the network until start().
    if (url.tls)
        return std::make_shared<WsTransport<ssl::stream<tcp::socket>>>(io, url, std::move(target),
                                                                       maxMessage, tls, nullptr);
    return std::make_shared<WsTransport<tcp::socket>>(io, url, std::move(target), maxMessage,
                                                      nullptr, direct);
}

}  // namespace sio::detail
