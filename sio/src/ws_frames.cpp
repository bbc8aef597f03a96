/*
 * Turns the server's WebSocket bytes into events, and builds the client's masked frames and the
 * handshake digest. parse() takes complete frames from the front of the buffer and returns the
 * bytes used, so the caller keeps the tail and passes it again with more bytes behind it. An
 * unfinished fragmented message and the finished flag live in the parser between calls.
 */
#include "ws_frames.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

namespace sio::detail {

namespace {

WsEvent errorEvent(std::uint16_t code, const char* what) {
    WsEvent event{WsEvent::Kind::error, {}};
    event.closeCode = code;
    event.error = what;
    return event;
}

constexpr std::uint16_t kProtocolError = 1002;
constexpr std::uint16_t kTooBig = 1009;

}  // namespace

std::size_t WsFrameParser::parse(std::string_view data, std::vector<WsEvent>& events) {
    completed_.clear();
    std::size_t pos = 0;
    while (!finished_) {
        std::size_t left = data.size() - pos;
        if (left < 2) break;
        auto b0 = static_cast<std::uint8_t>(data[pos]);
        auto b1 = static_cast<std::uint8_t>(data[pos + 1]);
        bool fin = b0 & 0x80;
        auto opcode = static_cast<WsOpcode>(b0 & 0x0F);
        std::size_t header = 2;
        std::uint64_t length = b1 & 0x7F;
        // Only records the error and ends parsing for good; it cannot leave the loop, so each use
        // is followed by a break. For errors found in the header, pos still stands at the start of
        // the bad frame.
        auto fail = [&](std::uint16_t code, const char* what) {
            events.push_back(errorEvent(code, what));
            finished_ = true;
        };
        if (b0 & 0x70) {
            fail(kProtocolError, "reserved bits set");
            break;
        }
        if (b1 & 0x80) {
            fail(kProtocolError, "masked frame from the server");
            break;
        }
        if (length == 126) {
            if (left < 4) break;
            length =
                (std::uint64_t(std::uint8_t(data[pos + 2])) << 8) | std::uint8_t(data[pos + 3]);
            header = 4;
        } else if (length == 127) {
            if (left < 10) break;
            length = 0;
            for (int i = 0; i < 8; ++i) length = (length << 8) | std::uint8_t(data[pos + 2 + i]);
            header = 10;
        }
        bool control = static_cast<std::uint8_t>(opcode) >= 8;
        if (control) {
            if (!fin || length > 125) {
                fail(kProtocolError, "fragmented or long control frame");
                break;
            }
            if (opcode != WsOpcode::close && opcode != WsOpcode::ping && opcode != WsOpcode::pong) {
                fail(kProtocolError, "unknown opcode");
                break;
            }
        } else if (opcode == WsOpcode::continuation) {
            if (!fragmented_) {
                fail(kProtocolError, "continuation without a message");
                break;
            }
        } else if (opcode == WsOpcode::text || opcode == WsOpcode::binary) {
            if (fragmented_) {
                fail(kProtocolError, "new message inside a fragmented one");
                break;
            }
        } else {
            fail(kProtocolError, "unknown opcode");
            break;
        }
        // Bytes already stored for this message count against the limit. Subtracting from
        // maxMessage_ cannot wrap, as fragments_ grows only after this check, while adding sofar
        // to a 64-bit length could. With a limit of 100 and 70 bytes stored, a frame of 30 passes
        // and one of 31 is refused, from its header alone.
        std::uint64_t sofar = opcode == WsOpcode::continuation ? fragments_.size() : 0;
        if (!control && length > maxMessage_ - sofar) {
            fail(kTooBig, "message too big");
            break;
        }
        if (left - header < length) break;  // the rest of the frame is still on its way
        // The length is known to fit in the bytes left, so the narrowing cast loses nothing.
        std::string_view payload = data.substr(pos + header, static_cast<std::size_t>(length));
        pos += header + static_cast<std::size_t>(length);

        if (control) {
            if (opcode == WsOpcode::close) {
                WsEvent event{WsEvent::Kind::close, {}};
                event.closeCode = 1005;
                if (payload.size() == 1) {
                    fail(kProtocolError, "close frame with a one-byte payload");
                    break;
                }
                if (payload.size() >= 2) {
                    // The code comes high byte first: 0x03 0xE8 gives 1000. What follows it is the
                    // reason text.
                    event.closeCode = static_cast<std::uint16_t>((std::uint8_t(payload[0]) << 8) |
                                                                 std::uint8_t(payload[1]));
                    event.data = payload.substr(2);
                }
                events.push_back(event);
                finished_ = true;
            } else {
                events.push_back(
                    {opcode == WsOpcode::ping ? WsEvent::Kind::ping : WsEvent::Kind::pong,
                     payload});
            }
            // Control frames may arrive between the fragments of a message; skipping the code
            // below leaves the half-built message untouched.
            continue;
        }
        if (!fin) {
            if (!fragmented_) {
                fragmented_ = true;
                // Kept from the first fragment because later ones carry only the continuation
                // opcode, and the event needs to tell text from binary.
                fragmentOpcode_ = opcode;
                fragments_.clear();
            }
            fragments_.append(payload);
            continue;
        }
        WsOpcode kind = opcode;
        if (opcode == WsOpcode::continuation) {
            fragments_.append(payload);
            // A deque does not move its elements on push_back, so views given to earlier events of
            // this call stay valid. The payload is then pointed at the stored string instead of at
            // the input.
            completed_.push_back(std::move(fragments_));
            fragments_.clear();
            fragmented_ = false;
            payload = completed_.back();
            kind = fragmentOpcode_;
        }
        events.push_back(
            {kind == WsOpcode::text ? WsEvent::Kind::text : WsEvent::Kind::binary, payload});
    }
    return pos;
}

void appendClientFrame(std::string& out, WsOpcode opcode, std::string_view payload,
                       std::uint32_t mask) {
    out += static_cast<char>(0x80 | static_cast<std::uint8_t>(opcode));
    std::size_t n = payload.size();
    if (n < 126) {
        out += static_cast<char>(0x80 | n);
    } else if (n < 65536) {
        // The 126 marker is followed by two length bytes, high byte first: 300 is sent as 126,
        // 0x01, 0x2C. The 0x80 bit beside it says that a mask key follows.
        out += static_cast<char>(0x80 | 126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    } else {
        out += static_cast<char>(0x80 | 127);
        for (int i = 7; i >= 0; --i) out += static_cast<char>((std::uint64_t(n) >> (8 * i)) & 0xFF);
    }
    char key[4] = {static_cast<char>(mask >> 24), static_cast<char>(mask >> 16),
                   static_cast<char>(mask >> 8), static_cast<char>(mask)};
    out.append(key, 4);
    // The buffer may already hold earlier frames, so masking starts at this frame's payload and
    // leaves the rest alone.
    std::size_t start = out.size();
    out.append(payload);
    for (std::size_t i = 0; i < n; ++i) out[start + i] ^= key[i & 3];
}

std::string closePayload(std::uint16_t code) {
    // The braces build a string of exactly two characters, zero bytes included; 1000 becomes 0x03
    // 0xE8.
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

std::string websocketAccept(std::string_view key) {
    std::string text(key);
    text += "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    // Base64 turns each started group of 3 bytes into 4 characters: 20 digest bytes make 7 groups,
    // so 28 characters plus the NUL that EVP_EncodeBlock adds. The returned n leaves the NUL out.
    unsigned char encoded[4 * ((SHA_DIGEST_LENGTH + 2) / 3) + 1];
    int n = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<char*>(encoded), static_cast<std::size_t>(n));
}

}  // namespace sio::detail
