// WebSocket framing: the server's frames in (any split of the byte stream), our frames out.
#include <gtest/gtest.h>

#include "ws_frames.h"

namespace sio::detail {
namespace {

// A frame as a server sends it: unmasked.
std::string serverFrame(std::uint8_t first, std::string_view payload) {
    // The first byte holds the final flag and the opcode, so 0x81 is a complete text message.
    // Lengths below 126 fit in the second byte; 300 is written as 126, 1, 44, and 70000 as 127
    // with eight bytes, highest first.
    std::string out(1, static_cast<char>(first));
    std::size_t n = payload.size();
    if (n < 126) {
        out += static_cast<char>(n);
    } else if (n < 65536) {
        out += static_cast<char>(126);
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    } else {
        out += static_cast<char>(127);
        for (int i = 7; i >= 0; --i) out += static_cast<char>((std::uint64_t(n) >> (8 * i)) & 0xFF);
    }
    return out + std::string(payload);
}

struct Seen {
    WsEvent::Kind kind;
    // An owned copy, because the data of a WsEvent points into the buffer it was parsed from.
    std::string data;
    std::uint16_t code;
    bool operator==(const Seen&) const = default;
};

// Feeds `stream` in pieces of `step` bytes, keeping the unconsumed rest like the transport does.
std::vector<Seen> feed(const std::string& stream, std::size_t step, std::size_t max = 1 << 20) {
    WsFrameParser parser(max);
    std::vector<Seen> seen;
    std::string buffer;
    for (std::size_t at = 0; at < stream.size(); at += step) {
        buffer += stream.substr(at, step);
        std::vector<WsEvent> events;
        // parse returns how many bytes it has finished with. Those may be erased only after the
        // events are copied, and the rest stays in front of the next piece.
        std::size_t used = parser.parse(buffer, events);
        for (const auto& e : events) seen.push_back({e.kind, std::string(e.data), e.closeCode});
        buffer.erase(0, used);
    }
    return seen;
}

using K = WsEvent::Kind;

TEST(WsFrames, MessagesSurviveAnySplitOfTheStream) {
    std::string big(70000, 'b');
    std::string medium(300, 'm');
    // The ping comes out before the message it interrupts, since that message is complete only at
    // the 0x80 frame. In the close frame the bytes 03 E8 are the code 1000 and are not part of the
    // data.
    std::string stream =
        serverFrame(0x81, "42[\"a\"]") + serverFrame(0x81, medium) + serverFrame(0x82, "\x01\x02") +
        // A fragmented message with a ping between its fragments.
        serverFrame(0x01, "frag") + serverFrame(0x89, "hi") + serverFrame(0x00, "men") +
        serverFrame(0x80, "ted") + serverFrame(0x81, big) + serverFrame(0x8A, "") +
        serverFrame(0x88, std::string("\x03\xe8") + "bye");
    const std::vector<Seen> expected = {
        {K::text, "42[\"a\"]", 0}, {K::text, medium, 0},       {K::binary, "\x01\x02", 0},
        {K::ping, "hi", 0},        {K::text, "fragmented", 0}, {K::text, big, 0},
        {K::pong, "", 0},          {K::close, "bye", 1000},
    };
    // Single bytes cut through every header and length field, while the last step delivers the
    // whole stream in one call.
    for (std::size_t step : {std::size_t(1), std::size_t(3), std::size_t(127), stream.size()})
        EXPECT_EQ(feed(stream, step), expected) << "pieces of " << step;
}

TEST(WsFrames, ProtocolFaultsEndTheStreamWithTheRightCode) {
    struct Case {
        const char* label;
        std::string stream;
        std::uint16_t code;
    };
    // The limit is 100 bytes here, so 101 in one frame or 60 + 41 in fragments is just too much.
    // The huge declared length must be refused from the header alone, as no such payload follows.
    // The masked frame gives its size of 7 explicitly because it contains zero bytes.
    const std::vector<Case> cases = {
        {"masked frame", std::string("\x81\x81\x00\x00\x00\x00x", 7), 1002},
        {"reserved bit", serverFrame(0xC1, "x"), 1002},
        {"unknown data opcode", serverFrame(0x83, "x"), 1002},
        {"unknown control opcode", serverFrame(0x8B, ""), 1002},
        {"continuation first", serverFrame(0x80, "x"), 1002},
        {"new message mid-fragments", serverFrame(0x01, "a") + serverFrame(0x81, "b"), 1002},
        {"fragmented ping", serverFrame(0x09, ""), 1002},
        {"long ping", serverFrame(0x89, std::string(126, 'p')), 1002},
        {"one-byte close", serverFrame(0x88, "x"), 1002},
        {"message above the limit", serverFrame(0x81, std::string(101, 'x')), 1009},
        {"fragments above the limit",
         serverFrame(0x01, std::string(60, 'x')) + serverFrame(0x80, std::string(41, 'x')), 1009},
        {"declared length far above the limit",
         std::string("\x81\x7f\x7f\xff\xff\xff\xff\xff\xff\xff"), 1009},
    };
    for (const auto& c : cases) {
        // A valid frame follows each fault, and feed keeps calling the parser. The error must
        // still be the last event, which shows that nothing is read after it.
        auto seen = feed(c.stream + serverFrame(0x81, "after"), 1, 100);
        ASSERT_FALSE(seen.empty()) << c.label;
        EXPECT_EQ(seen.back().kind, K::error) << c.label;
        EXPECT_EQ(seen.back().code, c.code) << c.label;
    }
    // A close frame without a payload is legal and is reported as 1005, the code for no status
    // received.
    auto seen = feed(serverFrame(0x88, ""), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Seen{K::close, "", 1005}));
}

TEST(WsFrames, ClientFramesAreMaskedWithEveryLengthForm) {
    // The sizes lie on both sides of each change of length form: 125 and 126, 65535 and 65536.
    for (std::size_t n : {0, 5, 125, 126, 65535, 65536}) {
        std::string payload(n, 'q');
        std::string frame;
        appendClientFrame(frame, WsOpcode::text, payload, 0xA1B2C3D4);
        ASSERT_GE(frame.size(), 6u);
        EXPECT_EQ(std::uint8_t(frame[0]), 0x81);
        EXPECT_TRUE(std::uint8_t(frame[1]) & 0x80) << "mask bit";
        std::size_t header = n < 126 ? 2 : n < 65536 ? 4 : 10;
        // The four key bytes stand between the length field and the payload: 126 bytes take 4 + 4
        // + 126 = 134.
        ASSERT_EQ(frame.size(), header + 4 + n);
        const char* key = frame.data() + header;
        // The key goes out highest byte first, whatever the byte order of the machine.
        EXPECT_EQ(std::string(key, 4), "\xA1\xB2\xC3\xD4");
        std::string unmasked = frame.substr(header + 4);
        // Masking is an XOR with the key repeated every four bytes, so applying it again restores
        // the payload.
        for (std::size_t i = 0; i < n; ++i) unmasked[i] ^= key[i & 3];
        EXPECT_EQ(unmasked, payload) << n;
    }
}

TEST(WsFrames, AcceptKeyOfTheProtocolsExample) {
    // The answer is the Base64 form of a SHA-1 over the key and a fixed suffix, so a client can
    // compare it exactly.
    EXPECT_EQ(websocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

}  // namespace
}  // namespace sio::detail
