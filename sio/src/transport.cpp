#include "transport.h"

#include <chrono>
#include <deque>
#include <type_traits>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace sio::detail {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;
using error_code = beast::error_code;

namespace {

constexpr auto kCloseGrace = std::chrono::seconds(1);

// Bare sockets, not beast::tcp_stream: the manager keeps its own timers, and the stream's
// per-operation timeout bookkeeping costs more than the rest of reading a small message.
using PlainStream = websocket::stream<tcp::socket>;
using TlsStream = websocket::stream<ssl::stream<tcp::socket>>;

template <class Ws>
class WsTransport final : public Transport, public std::enable_shared_from_this<WsTransport<Ws>> {
  public:
    static constexpr bool kTls = std::is_same_v<Ws, TlsStream>;

    WsTransport(net::io_context& io, const ServerUrl& url, std::string target,
                std::size_t maxMessage, ssl::context* tls)
        : resolver_(io),
          ws_(makeStream(io, tls)),
          graceTimer_(io),
          url_(url),
          target_(std::move(target)),
          maxMessage_(maxMessage) {}

    void start(Handlers handlers) override {
        handlers_ = std::move(handlers);
        resolver_.async_resolve(url_.host, url_.port,
                                [self = this->shared_from_this()](error_code ec, auto results) {
                                    self->onResolve(ec, results);
                                });
    }

    void send(std::string frame) override {
        if (stopped_) return;
        queue_.push_back(std::move(frame));
        if (open_ && queue_.size() == 1) writeNext();
    }

    void close() override {
        if (stopped_) return;
        // Handlers stay in place (one may be running right now); stopped_ keeps them from running.
        stopped_ = true;
        resolver_.cancel();
        if (!open_) {
            tearDown();
            return;
        }
        // Closing waits for the queued writes, so that a last packet (a "41") still goes out.
        closeAfterWrites_ = true;
        if (queue_.empty()) sendClose();
        graceTimer_.expires_after(kCloseGrace);
        graceTimer_.async_wait([self = this->shared_from_this()](error_code ec) {
            if (!ec) self->tearDown();
        });
    }

    void abort() override {
        stopped_ = true;
        resolver_.cancel();
        tearDown();
    }

  private:
    static Ws makeStream(net::io_context& io, ssl::context* tls) {
        if constexpr (kTls)
            return Ws(io, *tls);
        else
            return Ws(io);
    }

    void fail(TransportEnd end, const std::string& detail) {
        if (stopped_) return;
        stopped_ = true;
        auto handlers = std::move(handlers_);
        handlers_ = {};
        tearDown();
        if (handlers.onEnd) handlers.onEnd(end, detail);
    }

    void fail(error_code ec, const char* step) {
        bool byPeer = ec == websocket::error::closed || ec == net::error::eof ||
                      ec == beast::http::error::end_of_stream;
        std::string detail = std::string(step) + ": " + ec.message();
        if (ec == websocket::error::closed) {
            auto reason = ws_.reason();
            detail = "closed by peer (code " + std::to_string(reason.code) + ")";
        }
        fail(byPeer ? TransportEnd::closed_by_peer : TransportEnd::error, detail);
    }

    void tearDown() {
        graceTimer_.cancel();
        error_code ignored;
        beast::get_lowest_layer(ws_).close(ignored);
    }

    void onResolve(error_code ec, const tcp::resolver::results_type& results) {
        if (stopped_) return;
        if (ec) return fail(ec, "resolve");
        net::async_connect(beast::get_lowest_layer(ws_), results,
                           [self = this->shared_from_this()](error_code ec, const tcp::endpoint&) {
                               self->onConnect(ec);
                           });
    }

    void onConnect(error_code ec) {
        if (stopped_) return;
        if (ec) return fail(ec, "connect");
        // Small frames must not sit in the kernel waiting for a delayed acknowledgement.
        beast::get_lowest_layer(ws_).set_option(tcp::no_delay(true), ec);
        if constexpr (kTls) {
            auto& tlsStream = ws_.next_layer();
            if (!SSL_set_tlsext_host_name(tlsStream.native_handle(), url_.host.c_str()))
                return fail(TransportEnd::error, "TLS: cannot set the server name");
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
        ws_.read_message_max(maxMessage_);
        ws_.auto_fragment(false);
        ws_.text(true);
        ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& req) {
            req.set(beast::http::field::user_agent, "sio-cpp");
        }));
        std::string host =
            url_.host.find(':') != std::string::npos ? "[" + url_.host + "]" : url_.host;
        ws_.async_handshake(
            host + ":" + url_.port, target_,
            [self = this->shared_from_this()](error_code ec) { self->onUpgrade(ec); });
    }

    void onUpgrade(error_code ec) {
        if (stopped_) return;
        if (ec) return fail(ec, "WebSocket upgrade");
        open_ = true;
        if (handlers_.onOpen) handlers_.onOpen();
        if (stopped_) return;
        readNext();
        if (!queue_.empty()) writeNext();
    }

    void readNext() {
        ws_.async_read(buffer_, [self = this->shared_from_this()](error_code ec, std::size_t) {
            self->onRead(ec);
        });
    }

    void onRead(error_code ec) {
        if (stopped_) return;
        if (ec) return fail(ec, "read");
        if (ws_.got_text()) {
            auto data = buffer_.cdata();
            std::string_view frame(static_cast<const char*>(data.data()), data.size());
            if (handlers_.onFrame) handlers_.onFrame(frame);
        } else if (handlers_.onFrame) {
            // Binary frames carry attachments, which this text-only client never asks for.
            handlers_.onFrame(std::string_view());
        }
        buffer_.consume(buffer_.size());
        if (!stopped_) readNext();
    }

    void writeNext() {
        ws_.async_write(
            net::buffer(queue_.front()),
            [self = this->shared_from_this()](error_code ec, std::size_t) { self->onWrite(ec); });
    }

    void onWrite(error_code ec) {
        if (ec) {
            queue_.clear();
            if (closeAfterWrites_) return tearDown();
            return fail(ec, "write");
        }
        queue_.pop_front();
        if (!queue_.empty()) return writeNext();
        if (closeAfterWrites_) sendClose();
    }

    void sendClose() {
        if (closeSent_) return;
        closeSent_ = true;
        ws_.async_close(websocket::close_code::normal,
                        [self = this->shared_from_this()](error_code) { self->tearDown(); });
    }

    tcp::resolver resolver_;
    Ws ws_;
    net::steady_timer graceTimer_;
    ServerUrl url_;
    std::string target_;
    std::size_t maxMessage_;
    Handlers handlers_;
    beast::flat_buffer buffer_;
    std::deque<std::string> queue_;
    bool open_ = false;
    bool stopped_ = false;
    bool closeAfterWrites_ = false;
    bool closeSent_ = false;
};

}  // namespace

std::shared_ptr<Transport> makeTransport(net::io_context& io, const ServerUrl& url,
                                         std::string target, std::size_t maxMessage,
                                         ssl::context* tls) {
    if (url.tls)
        return std::make_shared<WsTransport<TlsStream>>(io, url, std::move(target), maxMessage,
                                                        tls);
    return std::make_shared<WsTransport<PlainStream>>(io, url, std::move(target), maxMessage,
                                                      nullptr);
}

}  // namespace sio::detail
