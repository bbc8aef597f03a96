// Prototype: the transport on Boost.Beast's websocket::stream.
#include <deque>
#include <optional>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "transport.h"

namespace sio::detail {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// How long close() lets the queued messages and the closing handshake take before the socket is
// cut.
constexpr auto kCloseGrace = std::chrono::seconds(1);

// One connection over plain TCP or TLS, chosen by `Next`. The steps chain through completion
// handlers: resolve, connect, TLS handshake if any, upgrade, then reading and writing side by
// side. Each handler holds a shared_ptr to the object, which keeps it alive until the last one has
// run. Once `stopped_` is set, no more frames or end reports reach the owner.
template <class Next>
class BeastTransport final : public Transport,
                             public std::enable_shared_from_this<BeastTransport<Next>> {
  public:
    static constexpr bool kTls = !std::is_same_v<Next, tcp::socket>;

    BeastTransport(net::io_context& io, const ServerUrl& url, std::string target,
                   std::size_t maxMessage, ssl::context* tls)
        : resolver_(io),
          ws_(makeStream(io, tls)),
          graceTimer_(io),
          url_(url),
          target_(std::move(target)),
          maxMessage_(maxMessage) {}

    // Separate from the constructor because shared_from_this() works only once a shared_ptr owns
    // the object.
    void start(Handlers handlers) override {
        handlers_ = std::move(handlers);
        resolver_.async_resolve(url_.host, url_.port,
                                [self = this->shared_from_this()](error_code ec, auto results) {
                                    self->onResolve(ec, results);
                                });
    }

    // Messages sent before the upgrade wait in the queue, and onUpgrade() starts them. Beast
    // allows one write at a time, so while one is running onWrite() takes the next.
    void send(std::string_view message) override {
        if (stopped_) return;
        queue_.emplace_back(message);
        if (open_ && !writing_) writeNext();
    }

    // Nothing to do: every message goes through the queue, which sends itself.
    void flushDirect() override {}

    // Before the upgrade the socket is simply closed and queued messages are dropped. Afterwards
    // the queue is still written out, then the close frame goes. The owner gets no onEnd for a
    // close it asked for.
    void close() override {
        if (stopped_) return;
        stopped_ = true;
        resolver_.cancel();
        if (!open_) return tearDown();
        closeWanted_ = true;
        // If a write is running, onWrite() starts the close once the queue is empty.
        if (!writing_) startClose();
        graceTimer_.expires_after(kCloseGrace);
        graceTimer_.async_wait([self = this->shared_from_this()](error_code ec) {
            if (!ec) self->tearDown();
        });
    }

    // Cuts the connection without a close frame, without sending the queue and without calling
    // onEnd.
    void abort() override {
        stopped_ = true;
        resolver_.cancel();
        tearDown();
    }

  private:
    using Stream = websocket::stream<Next>;
    static Stream makeStream(net::io_context& io, ssl::context* tls) {
        if constexpr (kTls)
            return Stream(io, *tls);
        else
            return Stream(io);
    }
    tcp::socket& socket() { return beast::get_lowest_layer(ws_); }

    // May run more than once, for instance from the grace timer and again from the close handler,
    // so socket errors are ignored. Closing the socket makes pending operations complete with an
    // error.
    void tearDown() {
        graceTimer_.cancel();
        error_code ignored;
        socket().shutdown(tcp::socket::shutdown_both, ignored);
        socket().close(ignored);
    }

    // `stopped_` is set first, so onEnd runs at most once however many operations fail together.
    // The handlers are moved to a local, which keeps the called one alive whatever it does to this
    // object.
    void fail(TransportEnd end, const std::string& detail) {
        if (stopped_) return;
        stopped_ = true;
        auto handlers = std::move(handlers_);
        handlers_ = {};
        tearDown();
        if (handlers.onEnd) handlers.onEnd(end, detail);
    }

    void fail(error_code ec, const char* step) {
        bool byPeer = ec == net::error::eof || ec == ssl::error::stream_truncated ||
                      ec == websocket::error::closed;
        std::string detail = std::string(step) + ": " + ec.message();
        if (ec == websocket::error::closed)
            detail = "closed by peer (code " + std::to_string(ws_.reason().code) + ")";
        fail(byPeer ? TransportEnd::closed_by_peer : TransportEnd::error, detail);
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
        // Small messages go out without waiting to be merged; a failure to set this is not checked
        // and does not end the attempt.
        socket().set_option(tcp::no_delay(true), ec);
        if constexpr (kTls) {
            auto& tlsStream = ws_.next_layer();
            if (!SSL_set_tlsext_host_name(tlsStream.native_handle(), url_.host.c_str()))
                return fail(TransportEnd::error, "TLS: cannot set the server name");
            // Verification has to be in place before the handshake starts: the certificate chain
            // must verify and the name must match the URL's host.
            tlsStream.set_verify_mode(ssl::verify_peer);
            tlsStream.set_verify_callback(ssl::host_name_verification(url_.host));
            tlsStream.async_handshake(ssl::stream_base::client,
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
        ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
            request.set(beast::http::field::user_agent, "sio-cpp");
        }));
        ws_.read_message_max(maxMessage_);
        // Each message goes out as a single frame, whatever its size.
        ws_.auto_fragment(false);
        ws_.text(true);
        // An IPv6 address needs brackets to keep its colons apart from the port: "::1" with port
        // 3000 becomes "[::1]:3000".
        std::string host =
            url_.host.find(':') != std::string::npos ? "[" + url_.host + "]" : url_.host;
        ws_.async_handshake(
            answer_, host + ":" + url_.port, target_,
            [self = this->shared_from_this()](error_code ec) { self->onUpgrade(ec); });
    }

    void onUpgrade(error_code ec) {
        if (stopped_) return;
        // Here the server did answer, so the detail gives its status from `answer_`, such as
        // "WebSocket upgrade: HTTP 404".
        if (ec == websocket::error::upgrade_declined)
            return fail(TransportEnd::error,
                        "WebSocket upgrade: HTTP " + std::to_string(answer_.result_int()));
        if (ec) return fail(ec, "WebSocket upgrade");
        open_ = true;
        if (!queue_.empty()) writeNext();
        readNext();
    }

    void readNext() {
        ws_.async_read(buffer_, [self = this->shared_from_this()](error_code ec, std::size_t) {
            self->onRead(ec);
        });
    }

    void onRead(error_code ec) {
        if (stopped_) return;
        if (ec) {
            // Messages read before the error are handed over first, so the owner sees them ahead
            // of onEnd.
            deliver();
            return fail(ec, "read");
        }
        // Messages Beast completes from what it has buffered are handed over together: a marker
        // posted after each read runs before the next message only if that one needs the socket.
        auto data = buffer_.cdata();
        // Offsets are kept instead of views because `batch_` may reallocate as it grows. After
        // "ab" and "cde" they are 0 and 2.
        offsets_.push_back(batch_.size());
        if (ws_.got_text()) batch_.append(static_cast<const char*>(data.data()), data.size());
        binary_.push_back(!ws_.got_text());
        buffer_.consume(buffer_.size());
        ++count_;
        readNext();
        // With three messages already buffered, `count_` reaches 3 before the markers for 1 and 2
        // are looked at; those do nothing and the third delivers all three in one call.
        net::post(ws_.get_executor(), [self = this->shared_from_this(), seen = count_] {
            if (self->count_ == seen) self->deliver();
        });
    }

    // The views point into `batch_`, so they hold only during onFrames. A message ends where the
    // next one starts, the last at the end of `batch_`; a binary one is passed as an empty view.
    void deliver() {
        if (stopped_ || offsets_.empty()) return;
        frames_.clear();
        for (std::size_t i = 0; i < offsets_.size(); ++i) {
            std::size_t end = i + 1 < offsets_.size() ? offsets_[i + 1] : batch_.size();
            if (binary_[i])
                frames_.emplace_back();
            else
                frames_.emplace_back(batch_.data() + offsets_[i], end - offsets_[i]);
        }
        if (handlers_.onFrames) handlers_.onFrames(frames_);
        offsets_.clear();
        binary_.clear();
        batch_.clear();
    }

    void writeNext() {
        writing_ = true;
        // The buffer refers to the queued string itself, so it stays at the front until onWrite()
        // pops it. Adding to the back of a deque does not move it.
        ws_.async_write(
            net::buffer(queue_.front()),
            [self = this->shared_from_this()](error_code ec, std::size_t) { self->onWrite(ec); });
    }

    void onWrite(error_code ec) {
        writing_ = false;
        if (ec) {
            queue_.clear();
            // While closing, a failed write just ends the connection; there is nobody left to
            // tell.
            if (stopped_) return tearDown();
            return fail(ec, "write");
        }
        queue_.pop_front();
        if (!queue_.empty())
            writeNext();
        else if (closeWanted_)
            startClose();
    }

    void startClose() {
        if (!queue_.empty()) return;
        // Cleared so that the close handshake is started only once.
        closeWanted_ = false;
        ws_.async_close(websocket::close_code::normal,
                        [self = this->shared_from_this()](error_code) { self->tearDown(); });
    }

    tcp::resolver resolver_;
    Stream ws_;
    net::steady_timer graceTimer_;
    ServerUrl url_;
    std::string target_;
    std::size_t maxMessage_;
    Handlers handlers_;
    websocket::response_type answer_;
    beast::flat_buffer buffer_;
    std::vector<std::string_view> frames_;
    std::string batch_;
    std::vector<std::size_t> offsets_;
    std::vector<bool> binary_;
    // Messages read so far; it never goes back, so a marker can tell whether another read has
    // completed since.
    std::uint64_t count_ = 0;
    std::deque<std::string> queue_;
    bool open_ = false;
    bool stopped_ = false;
    bool writing_ = false;
    bool closeWanted_ = false;
};

}  // namespace

// `tls` must not be null for a TLS URL, as makeStream() dereferences it; for a plain one it is not
// used.
std::shared_ptr<Transport> makeBeastTransport(net::io_context& io, const ServerUrl& url,
                                              std::string target, std::size_t maxMessage,
                                              ssl::context* tls) {
    if (url.tls)
        return std::make_shared<BeastTransport<ssl::stream<tcp::socket>>>(
            io, url, std::move(target), maxMessage, tls);
    return std::make_shared<BeastTransport<tcp::socket>>(io, url, std::move(target), maxMessage,
                                                         nullptr);
}

}  // namespace sio::detail
