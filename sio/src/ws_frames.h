// WebSocket framing (RFC 6455) for the client side: the server's frames in, our masked frames out.
// Pure functions of bytes, so the whole of it is tested and fuzzed without a network.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace sio::detail {

enum class WsOpcode : std::uint8_t {
    continuation = 0,
    text = 1,
    binary = 2,
    close = 8,
    ping = 9,
    pong = 10,
};

struct WsEvent {
    enum class Kind { text, binary, ping, pong, close, error };
    Kind kind;
    std::string_view data;        // message, control payload, or close reason
    std::uint16_t closeCode = 0;  // close: the peer's code (1005 if none); error: the code to send
    const char* error = "";       // error: what was wrong
};

class WsFrameParser {
  public:
    explicit WsFrameParser(std::size_t maxMessage) : maxMessage_(maxMessage) {}

    // Takes every complete frame at the start of `data` and returns how many bytes they used.
    // Events point into `data` or into the parser (reassembled fragments) and stay valid until the
    // next call. Nothing is parsed after a close or an error.
    std::size_t parse(std::string_view data, std::vector<WsEvent>& events);

    // The biggest frame header: a frame that is not complete needs at most this much beyond
    // maxMessage to be read.
    static constexpr std::size_t kMaxHeader = 14;

  private:
    std::size_t maxMessage_;
    bool fragmented_ = false;
    WsOpcode fragmentOpcode_ = WsOpcode::text;
    std::string fragments_;
    std::deque<std::string> completed_;  // reassembled messages of the current call
    bool finished_ = false;
};

// One frame from the client: FIN set, payload masked with `mask` as the protocol demands.
void appendClientFrame(std::string& out, WsOpcode opcode, std::string_view payload,
                       std::uint32_t mask);

std::string closePayload(std::uint16_t code);

// The Sec-WebSocket-Accept value the server must answer to `key`.
std::string websocketAccept(std::string_view key);

}  // namespace sio::detail
