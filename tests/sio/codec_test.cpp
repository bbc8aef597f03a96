// The packet codecs, the URL of the handshake and the back-off formula.
#include <gtest/gtest.h>

#include "backoff.h"
#include "engine_packet.h"
#include "socket_packet.h"
#include "url.h"

namespace sio::detail {
namespace {

using namespace std::chrono_literals;

// The first character picks the type and the rest is kept untouched as data, so a lone 2 is a ping
// with empty data.
TEST(EnginePacket, DecodesTypeAndData) {
    std::string error;
    auto open = decodeEnginePacket("0{\"sid\":\"a\"}", error);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->type, EnginePacketType::open);
    EXPECT_EQ(open->data, "{\"sid\":\"a\"}");
    auto ping = decodeEnginePacket("2", error);
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->type, EnginePacketType::ping);
    EXPECT_TRUE(ping->data.empty());
    // The type digits run from 0 to 6. 7 is one past the end and / is the character just before 0,
    // so both ends of the range check are tried, along with no character at all and letters.
    for (const char* bad : {"", "7", "x", "/", "b4"}) {
        EXPECT_FALSE(decodeEnginePacket(bad, error)) << bad;
    }
}

TEST(EnginePacket, ReadsTheOpenPacketsValues) {
    std::string error;
    // The two ping values arrive as plain numbers of milliseconds and come out as chrono
    // durations, so 300 compares equal to 300ms.
    auto info = parseOpenPacket(
        R"({"sid":"abc","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":5000})",
        error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->sid, "abc");
    EXPECT_EQ(info->pingInterval, 300ms);
    EXPECT_EQ(info->pingTimeout, 200ms);
    EXPECT_EQ(info->maxPayload, 5000u);
    // A missing or non-string sid is refused, and so is an interval that is negative or a string.
    // The last two test the range: 1e40 is beyond any 64-bit integer, while 99999999999 would fit
    // in one and must be refused all the same.
    for (const char* bad : {"", "[]", R"({"pingInterval":1,"pingTimeout":1})",
                            R"({"sid":1,"pingInterval":1,"pingTimeout":1})",
                            R"({"sid":"a","pingInterval":-1,"pingTimeout":1})",
                            R"({"sid":"a","pingInterval":"1","pingTimeout":1})",
                            R"({"sid":"a","pingInterval":1e40,"pingTimeout":1})",
                            R"({"sid":"a","pingInterval":99999999999,"pingTimeout":1})"}) {
        EXPECT_FALSE(parseOpenPacket(bad, error)) << bad;
    }
}

TEST(SocketPacket, DecodesWhatServersSend) {
    struct Case {
        const char* text;
        SocketPacketType type;
        const char* nsp;
        // Empty means the packet carried no id, which is not the same as an id of 0.
        std::optional<std::uint64_t> ack;
        const char* payload;  // JSON, or nullptr for none
    };
    // These texts start at the Socket.IO type digit, since the Engine.IO digit has been taken off
    // by then. A namespace runs up to its comma and digits after it form the ack id: 212["n",1] is
    // type 2 with id 12, and 2/chat,7["m"] is type 2, namespace /chat, id 7. Without a namespace
    // the result is "/".
    const std::vector<Case> cases = {
        {R"(0{"sid":"x1"})", SocketPacketType::connect, "/", {}, R"({"sid":"x1"})"},
        {"1", SocketPacketType::disconnect, "/", {}, nullptr},
        {R"(2["res",{"en":"HB","data":{}}])",
         SocketPacketType::event,
         "/",
         {},
         R"(["res",{"en":"HB","data":{}}])"},
        {R"(212["n",1])", SocketPacketType::event, "/", 12, R"(["n",1])"},
        {R"(2/chat,["m"])", SocketPacketType::event, "/chat", {}, R"(["m"])"},
        {R"(2/chat,7["m"])", SocketPacketType::event, "/chat", 7, R"(["m"])"},
        {R"(2[5,"numeric name"])", SocketPacketType::event, "/", {}, R"([5,"numeric name"])"},
        {R"(31[])", SocketPacketType::ack, "/", 1, "[]"},
        {R"(4{"message":"Not authorized","data":{"code":1}})",
         SocketPacketType::connect_error,
         "/",
         {},
         R"({"message":"Not authorized","data":{"code":1}})"},
        {R"(4"text")", SocketPacketType::connect_error, "/", {}, R"("text")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto packet = decodeSocketPacket(c.text, error);
        ASSERT_TRUE(packet) << error;
        EXPECT_EQ(packet->type, c.type);
        EXPECT_EQ(packet->nsp, c.nsp);
        EXPECT_EQ(packet->ackId, c.ack);
        // Both sides are compared as dumped text, so the order of object keys counts as well as
        // the values. A packet without a payload must give a null Json.
        if (c.payload)
            EXPECT_EQ(packet->payload.dump(), Json::parse(c.payload).dump());
        else
            EXPECT_TRUE(packet->payload.is_null());
    }
}

TEST(SocketPacket, RefusesWhatTheReferenceParserRefuses) {
    // Each type has its own payload rule: an event needs an array that starts with a usable name,
    // connect needs an object with a sid, and disconnect takes nothing. 218446744073709551616 is
    // type 2 followed by 2^64, one more than an unsigned 64-bit ack id can hold. The nested entry
    // goes over the depth limit, and the last one holds a byte that is not valid UTF-8.
    const std::vector<std::string> bad = {"",
                                          "7",
                                          "a",
                                          "abc",
                                          "2{}",
                                          "2[]",
                                          "2\"x\"",
                                          "2[{}]",
                                          "2[null]",
                                          "2[\"connect\"]",
                                          "2[\"disconnect\",1]",
                                          "0",
                                          "0[]",
                                          "0\"sid\"",
                                          "1{}",
                                          "3{}",
                                          "4",
                                          "41",
                                          "2[\"x\"",
                                          "2[\"x\"]garbage",
                                          "218446744073709551616[\"x\"]",
                                          "2[\"x\"," + std::string(kMaxJsonDepth + 1, '[') +
                                              std::string(kMaxJsonDepth + 1, ']') + "]",
                                          "2[\"\xff\"]"};
    for (const auto& text : bad) {
        std::string error;
        EXPECT_FALSE(decodeSocketPacket(text, error)) << text;
        // A refusal must also leave a reason in error, because that text is all the caller has to
        // report.
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    // The event's own array is one level, so kMaxJsonDepth - 1 brackets inside it reach the limit
    // exactly. This must still pass; one bracket more would be too deep.
    auto limit = "2[\"x\"," + std::string(kMaxJsonDepth - 1, '[') +
                 std::string(kMaxJsonDepth - 1, ']') + "]";
    EXPECT_TRUE(decodeSocketPacket(limit, error)) << error;
    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(decodeSocketPacket("2[\"" + std::string(1000, '[') + "\\\"\"]", error)) << error;
}

TEST(SocketPacket, BinaryPacketsAreRecognisedButNotDecoded) {
    std::string error;
    // 51- reads as type 5 with one binary attachment announced. The decoder has to return a packet
    // and not an error, so that a caller can tell by the type what arrived; the payload is not
    // checked here.
    auto packet = decodeSocketPacket("51-[\"x\",{\"_placeholder\":true,\"num\":0}]", error);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->type, SocketPacketType::binary_event);
}

TEST(SocketPacket, EncodesConnectAndEvents) {
    // The encoders write both layers at once: 4 is the Engine.IO message type and the next digit
    // is the Socket.IO type. A null auth value adds no payload at all, not the text null.
    EXPECT_EQ(encodeConnect(nullptr), "40");
    EXPECT_EQ(encodeConnect(Json{{"token", "t"}}), R"(40{"token":"t"})");
    EXPECT_EQ(encodeDisconnect(), "41");
    // The game's request: one string argument holding the request's JSON text.
    EXPECT_EQ(encodeEvent("req", Json::array({R"({"en":"SP","data":{}})"})),
              R"(42["req","{\"en\":\"SP\",\"data\":{}}"])");
    // The arguments come as one array and are spread out after the event name, so an empty array
    // leaves the name alone.
    EXPECT_EQ(encodeEvent("e", Json::array()), R"(42["e"])");
    EXPECT_EQ(encodeEvent("e", Json::array({1, Json{{"b", 1}, {"a", 2}}})),
              R"(42["e",1,{"b":1,"a":2}])");
    // The byte 0xFF is not valid UTF-8, so the Json library throws while dumping. encodeEvent lets
    // that exception through, and its callers must be ready for it.
    EXPECT_THROW(encodeEvent("e", Json::array({"\xff"})), Json::type_error);
}

TEST(ServerUrl, ParsesAddressesAndBuildsTheHandshakeTarget) {
    struct Case {
        const char* url;
        bool tls;
        const char* host;
        const char* port;
        const char* target;
    };
    // The scheme decides TLS and the default port, 80 or 443, and its case does not matter. An
    // empty path or a bare / becomes /socket.io/, another path gains a closing slash, and a query
    // in the URL goes behind the two fixed parameters. IPv6 brackets are dropped from the host.
    const std::vector<Case> cases = {
        {"ws://127.0.0.1:3000/socket.io/", false, "127.0.0.1", "3000",
         "/socket.io/?EIO=4&transport=websocket"},
        {"http://example.org/", false, "example.org", "80",
         "/socket.io/?EIO=4&transport=websocket"},
        {"https://example.org", true, "example.org", "443",
         "/socket.io/?EIO=4&transport=websocket"},
        {"WSS://h:8443/io?x=1", true, "h", "8443", "/io/?EIO=4&transport=websocket&x=1"},
        {"ws://[::1]:99/", false, "::1", "99", "/socket.io/?EIO=4&transport=websocket"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::string error;
        auto url = parseServerUrl(c.url, error);
        ASSERT_TRUE(url) << error;
        EXPECT_EQ(url->tls, c.tls);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(handshakeTarget(*url, {}), c.target);
    }
    std::string error;
    auto url = parseServerUrl("ws://h/", error);
    // Names and values are both percent-encoded byte by byte: the space gives %20, & gives %26 so
    // that it cannot start a new parameter, and é gives its two UTF-8 bytes.
    EXPECT_EQ(handshakeTarget(*url, {{"token", "a b&c"}, {"é", "1"}}),
              "/socket.io/?EIO=4&transport=websocket&token=a%20b%26c&%C3%A9=1");
}

TEST(Backoff, FollowsTheReferenceFormula) {
    struct Case {
        std::int64_t attempt;
        double rand;
        std::int64_t ms;
    };
    // delay 1000, max 5000, factor 0.5. An even floor(rand * 10) subtracts, an odd one adds.
    const std::vector<Case> cases = {
        {0, 0.0, 1000},  {0, 0.0625, 969},        {0, 0.125, 1062}, {0, 0.999, 1499},
        {1, 0.0, 2000},  {1, 0.25, 1750},         {1, 0.375, 2375}, {1, 0.45, 1550},
        {2, 0.8, 2400},  {2, 0.95, 5000},         {3, 0.0, 5000},   {3, 0.999, 5000},
        {40, 0.0, 5000}, {2147483646, 0.0, 5000},
    };
    for (const auto& c : cases) {
        // Attempt 1 with rand 0.25: 1000 doubled once is 2000, the deviation is 0.25 * 0.5 * 2000
        // = 250, and floor(2.5) is even, so the result is 1750. Attempt 2 with 0.95 gives 4000 +
        // 1900, which is cut to 5000. The huge attempt number checks that the doubling ends at the
        // cap however far it overflows.
        EXPECT_EQ(Backoff::duration(1000ms, 5000ms, 0.5, c.attempt, c.rand).count(), c.ms)
            << "attempt " << c.attempt << " rand " << c.rand;
    }
    // With factor 0 the deviation is 0, so the random number has no effect and attempt 1 gives
    // exactly 2000.
    EXPECT_EQ(Backoff::duration(1000ms, 5000ms, 0.0, 1, 0.7).count(), 2000);
}

TEST(Backoff, CountsAttemptsWithinTheDocumentedBoundsAndResets) {
    double draw = 0.0;
    // The lambda holds draw by reference, so setting draw later in the test steers what next()
    // uses.
    Backoff backoff(1000ms, 5000ms, 0.5, [&] { return draw; });
    const std::vector<std::pair<std::int64_t, std::int64_t>> bounds = {
        {500, 1500}, {1000, 3000}, {2000, 5000}, {4000, 5000}, {5000, 5000}};
    for (const auto& [low, high] : bounds) {
        // Each extreme starts at the opposite bound. A delay outside the range still moves one of
        // them past its own bound and fails the check.
        std::int64_t lowest = high, highest = low;
        for (draw = 0.0; draw < 1.0; draw += 0.001) {
            // The sweep calls the static formula, which leaves the counter alone. Only next()
            // below moves on to the following attempt.
            auto ms = Backoff::duration(1000ms, 5000ms, 0.5, backoff.attempts(), draw).count();
            lowest = std::min(lowest, ms);
            highest = std::max(highest, ms);
        }
        EXPECT_GE(lowest, low);
        EXPECT_LE(highest, high);
        backoff.next();
    }
    EXPECT_EQ(backoff.attempts(), 5);
    backoff.reset();
    // The sweep left draw at its upper end. Zero removes the deviation, so the first delay after a
    // reset is exactly the base of 1000 ms.
    draw = 0.0;
    EXPECT_EQ(backoff.next(), 1000ms);
}

}  // namespace
}  // namespace sio::detail
