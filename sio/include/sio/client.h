// sio: a Socket.IO client (protocol 5, Engine.IO 4, WebSocket transport only, root namespace).
//
// One sio::Client is one manager plus its root-namespace socket. Network I/O runs on the client's
// own thread (but for an emit made while connected with nothing queued, which the calling thread
// writes at once with a non-blocking send); nothing of the caller is ever touched there. Every
// callback (connect, disconnect, connect error, events) waits in an inbox until the owning thread
// calls poll(), and runs inside that call, in the order things happened on the wire.
//
// Threading rule: create the client, call every member function and drop it on one thread (the
// frame thread). poll() once per frame.
//
//   sio::Client client("ws://127.0.0.1:3000/socket.io/");
//   client.onConnect([] { ... });
//   client.onDisconnect([](const std::string& reason) { ... });
//   client.onConnectError([](const sio::Json& err) { ... });   // {"message": ..., "data": ...}
//   client.on("res", [](const sio::Json& args) { use(args[0]); });
//   client.emit("req", requestText);                          // one string argument
//   while (running) { client.poll(); ...draw... }
//
// With autoConnect (the default) the constructor starts connecting; the handlers registered right
// after it still see the connect, because nothing runs before the first poll().
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace sio {

using Json = nlohmann::ordered_json;

// The manager's state, as of the last poll() (or the last open()/close(), which set it at once).
enum class ManagerState {
    closed,        // not connected and not trying: never opened, closed by us, refused or
                   // disconnected by the server, or reconnection attempts used up
    opening,       // first connection attempt under way
    open,          // Engine.IO session open (the namespace is connected or about to be)
    reconnecting,  // dropped; waiting out the back-off or trying again
};

const char* toString(ManagerState state);

struct Options {
    bool reconnection = true;
    // Attempts after a drop or a failed first attempt; 2147483647 is in effect unlimited.
    std::int64_t reconnectionAttempts = 2147483647;
    std::chrono::milliseconds reconnectionDelay{1000};
    std::chrono::milliseconds reconnectionDelayMax{5000};
    double randomizationFactor = 0.5;
    // Covers TCP connect, TLS, the WebSocket upgrade and the Engine.IO open packet of one attempt.
    std::chrono::milliseconds timeout{60000};
    bool autoConnect = true;
    // Added to the handshake URL only (percent-encoded); never sent again on the session.
    std::vector<std::pair<std::string, std::string>> query;
    // Sent with the namespace CONNECT packet when it is an object (the server's handshake.auth).
    Json auth = nullptr;
    // Largest WebSocket message accepted; a larger one ends the connection (close code 1009),
    // which then reconnects like any other drop.
    std::size_t maxPayload = 1'000'000;
    // The most events (and the bytes they hold) that may wait for poll(). A peer that sends
    // faster than the owning thread polls, past either bound, is treated as a broken
    // connection: what waits of it is dropped unhandled, the disconnect handler sees
    // "inbox overflow", and it reconnects like any other drop. maxWaitingBytes should be at
    // least maxPayload.
    std::size_t maxWaitingEvents = 4096;
    std::size_t maxWaitingBytes = 8u << 20;
    // wss:// only: TLS 1.2 at least (whatever the system's OpenSSL allows); the peer's certificate
    // is always verified against the system's trust store and the host name; a PEM file named
    // here is trusted in addition.
    std::string caFile;
    // Called on the I/O thread each time something lands in the inbox, for a poller that waits
    // between polls (a frame loop that sleeps) to wake and poll. Must be quick and thread-safe;
    // it must not call into the client.
    std::function<void()> onInbox;
};

class Client {
  public:
    using EventHandler = std::function<void(const Json& args)>;  // args: a JSON array
    using ConnectHandler = std::function<void()>;
    using DisconnectHandler = std::function<void(const std::string& reason)>;
    using ConnectErrorHandler = std::function<void(const Json& error)>;

    // url: ws://, wss://, http:// or https:// HOST[:PORT][/PATH][?QUERY]. PATH is the Engine.IO
    // endpoint; empty or "/" means "/socket.io/". Throws std::invalid_argument on a bad URL.
    explicit Client(const std::string& url, Options options = {});
    // Closes the connection cleanly (bounded wait) and joins the I/O thread. No callback runs
    // after this, not even the disconnect of this close.
    ~Client();

    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Runs the callbacks waiting in the inbox, oldest first; returns how many inbox entries it
    // handled. With `maxEntries`, at most that many events are handled and the rest wait, in
    // order, for the next poll: a flood of messages then costs each frame a bounded time
    // (connects, disconnects and state changes never wait behind the bound). Handlers may call
    // any member (emit, close, open) from inside; after close() what was waiting is dropped.
    // poll() from inside a handler does nothing. A handler that throws a std::exception is logged
    // and the batch goes on.
    // An event's JSON is parsed here, once, into the value its handler gets; a malformed one
    // drops the connection with "parse error" and is not handled, nor what came after it.
    std::size_t poll(std::size_t maxEntries = static_cast<std::size_t>(-1));
    // Entries that arrived and wait for a poll (those left by a bounded poll included).
    std::size_t waiting() const;

    // Starts connecting when closed; does nothing otherwise.
    void open();
    // Leaves the namespace, closes the connection and stops reconnecting. If the socket was
    // connected, the disconnect handler runs at once, inside this call, with "io client
    // disconnect". Emits still waiting to be sent are dropped.
    void close();

    // Sends an event with JSON arguments. While the namespace is not connected the packet is
    // kept and sent right after the next connect, as the reference JavaScript client does.
    // Returns false (and logs) if the arguments cannot be encoded, e.g. invalid UTF-8.
    bool emitArgs(std::string_view event, Json args /* a JSON array */);
    template <class... Args>
    bool emit(std::string_view event, Args&&... args) {
        Json list = Json::array();
        (list.push_back(Json(std::forward<Args>(args))), ...);
        return emitArgs(event, std::move(list));
    }

    // One handler per event name; a later call replaces it, an empty function removes it.
    void on(const std::string& event, EventHandler handler);
    void onConnect(ConnectHandler handler);
    // reason: "io server disconnect", "io client disconnect", "ping timeout", "transport close",
    // "transport error", "parse error", "inbox overflow". Only the first two stop automatic
    // reconnection.
    void onDisconnect(DisconnectHandler handler);
    // A CONNECT_ERROR from the server passes its payload ({"message": ..., "data": ...}); a
    // failed attempt passes {"message": "<transport error text>"}, e.g. "timeout".
    void onConnectError(ConnectErrorHandler handler);

    ManagerState state() const;
    bool connected() const;  // the root namespace is connected (as of the last poll)
    // Emits written to the socket by the calling thread itself (connected, nothing queued)
    // rather than handed to the I/O thread.
    std::size_t emitsWrittenAtOnce() const;
    // The namespace session id of the server's CONNECT answer; empty when not connected.
    const std::string& id() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sio
