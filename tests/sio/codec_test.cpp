// The packet codecs, the URL of the handshake and the back-off formula.
#include <gtest/gtest.h>

#include "backoff.h"
#include "engine_packet.h"
#include "json_parser.h"
#include "socket_packet.h"
#include "url.h"

namespace sio::detail {
namespace {

using namespace std::chrono_literals;

// Checks, on fixed inputs and without a network, the pure functions between the socket and the
// client's callbacks. Incoming text has two layers: an Engine.IO digit for the frame, then a
// Socket.IO digit with optional namespace, ack id and JSON payload, and each layer is tested on
// its own. The JSON parser is held against nlohmann's, and an event is decoded both in one step
// and split in two. Outgoing packets, the handshake's target and the reconnection delays are
// compared with exact expected results. Failing decoders return an empty result or false and take
// an error string by reference.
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
    // Each text fails on its first character: none at all, a digit past the last Engine.IO type
    // (6), a letter, and '/', the character just below '0', which a check of the upper bound alone
    // would let through. "b4" is the form long-polling uses for binary data.
    for (const char* bad : {"", "7", "x", "/", "b4"}) {
        EXPECT_FALSE(decodeEnginePacket(bad, error)) << bad;
    }
}

TEST(EnginePacket, ReadsTheOpenPacketsValues) {
    std::string error;
    auto info = parseOpenPacket(
        R"({"sid":"abc","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":5000})",
        error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->sid, "abc");
    // The JSON numbers are plain milliseconds; they become chrono durations here, so a wrong unit
    // would fail the comparison.
    EXPECT_EQ(info->pingInterval, 300ms);
    EXPECT_EQ(info->pingTimeout, 200ms);
    EXPECT_EQ(info->maxPayload, 5000u);
    // In order: no text, not an object, sid missing, sid not a string, a negative interval, a
    // number given as a string, and two values too large. 99999999999 fits a 64-bit integer
    // easily, so its refusal shows that the accepted range ends well below what the JSON parser
    // itself can hold.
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
        // Optional, because a packet without an ack id must stay distinct from one whose id is 0.
        std::optional<std::uint64_t> ack;
        const char* payload;  // JSON, or nullptr for none
    };
    // The texts start at the Socket.IO digit, the Engine.IO "4" being already removed. Digits
    // after the type are the ack id: "212[" is type 2 with id 12, and "31[]" is type 3 with id 1.
    // A namespace runs from '/' to the comma, and an id may follow it, as in "/chat,7". Without a
    // namespace the result is "/".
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
        // A missing payload must come out as JSON null, not as an empty object or array. Otherwise
        // both sides are dumped, so spacing does not matter but the order of keys does.
        if (c.payload)
            EXPECT_EQ(packet->payload.dump(), Json::parse(c.payload).dump());
        else
            EXPECT_TRUE(packet->payload.is_null());
    }
}

// Covers unknown types, payloads of the wrong shape for their type, missing payloads, event names
// that are objects, null or reserved words, text cut short or followed by more, and invalid UTF-8.
// The long number is 2 followed by 18446744073709551616, an ack id one past the largest 64-bit
// unsigned value, which must not wrap round to 0.
TEST(SocketPacket, RefusesWhatTheReferenceParserRefuses) {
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
        // Every refusal has to give a reason, so a new failure path in the decoder must fill in
        // the error too.
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    // The event's own array is the first level, so kMaxJsonDepth - 1 more brackets reach the limit
    // exactly. This must pass, which pins the limit as inclusive.
    auto limit = "2[\"x\"," + std::string(kMaxJsonDepth - 1, '[') +
                 std::string(kMaxJsonDepth - 1, ']') + "]";
    EXPECT_TRUE(decodeSocketPacket(limit, error)) << error;
    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(decodeSocketPacket("2[\"" + std::string(1000, '[') + "\\\"\"]", error)) << error;
}

TEST(SocketPacket, BinaryPacketsAreRecognisedButNotDecoded) {
    std::string error;
    // The "1-" after the type 5 is the number of attachments to come. Only the type is checked, so
    // callers can tell such a packet apart but should not count on its payload here.
    auto packet = decodeSocketPacket("51-[\"x\",{\"_placeholder\":true,\"num\":0}]", error);
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->type, SocketPacketType::binary_event);
}

TEST(SocketPacket, EncodesConnectAndEvents) {
    // The encoders write both layers at once: 4 is the Engine.IO message, 0 the Socket.IO connect.
    // A null argument leaves the payload out altogether instead of writing "null".
    EXPECT_EQ(encodeConnect(nullptr), "40");
    EXPECT_EQ(encodeConnect(Json{{"token", "t"}}), R"(40{"token":"t"})");
    EXPECT_EQ(encodeDisconnect(), "41");
    // The game's request: one string argument holding the request's JSON text.
    EXPECT_EQ(encodeEvent("req", Json::array({R"({"en":"SP","data":{}})"})),
              R"(42["req","{\"en\":\"SP\",\"data\":{}}"])");
    EXPECT_EQ(encodeEvent("e", Json::array()), R"(42["e"])");
    // The arguments follow the name in the same array, one element each. "b" stays before "a", so
    // keys go out in the order they were inserted, not sorted.
    EXPECT_EQ(encodeEvent("e", Json::array({1, Json{{"b", 1}, {"a", 2}}})),
              R"(42["e",1,{"b":1,"a":2}])");
    // nlohmann's dump throws on invalid UTF-8, and the encoder lets the exception through. Callers
    // must pass valid UTF-8 or be ready to catch it.
    EXPECT_THROW(encodeEvent("e", Json::array({"\xff"})), Json::type_error);
}

TEST(JsonParser, BuildsTheValuesNlohmannsParserWould) {
    // Key order as received; a repeated key keeps its first place and takes its last value, in
    // small objects and in those past the hashed threshold alike.
    std::string many = "{";
    for (int i = 0; i < 40; ++i)
        many.append("\"k").append(std::to_string(i)).append("\":").append(std::to_string(i)) += ',';
    // The loop leaves a comma at the end, so the repeated keys can follow directly. The result
    // still has 40 members: "k3" stays fourth but now holds "again", and "k39" stays last but
    // holds null.
    many += "\"k3\":\"again\",\"k39\":null}";
    const std::vector<std::string> texts = {
        R"({"b":1,"a":[true,false,null],"c":{"y":"\u00e9\ud83d\ude00","x":-2.5e-3}})",
        R"({"a":1,"b":2,"a":3})",
        many,
        R"([0,1,-1,18446744073709551615,-9223372036854775808,1.0,1e2,"\n\t\"\\"])",
        "\"\\u0000 within\"",
        "  [ ]  ",
    };
    // One parser serves all the texts, so anything left over from one document would show up in
    // the next.
    JsonParser parser(kMaxJsonDepth);
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        Json ours;
        std::string error;
        ASSERT_TRUE(parser.parse(text, ours, error)) << error;
        Json reference = Json::parse(text);
        // Comparing the dumps catches a changed key order, and also a float turned into an
        // integer, since 1.0 is written as "1.0" and 1 as "1".
        EXPECT_EQ(ours.dump(), reference.dump());
        EXPECT_EQ(ours, reference);  // number kinds too (unsigned, signed, float)
    }
    // An event's name comes out of the array; the rest are its arguments.
    Json args, first;
    std::string error;
    ASSERT_TRUE(parser.parse(R"(["res",{"en":"HB"},2])", args, error, &first));
    EXPECT_EQ(first, "res");
    EXPECT_EQ(args.dump(), R"([{"en":"HB"},2])");
}

TEST(JsonParser, RefusesBadTextAndLeavesTheValue) {
    const std::vector<std::string> bad = {
        "", "[1,]", "{\"a\":}", "[\"\xff\"]", "\"\xed\xa0\x80\"", R"("\ud800")", "[1] 2", "nul",
        "1e400", std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']'),
        // Refused on purpose, where nlohmann would make doubles of them.
        "18446744073709551616", "-9223372036854775809"};
    JsonParser parser(kMaxJsonDepth);
    for (const auto& text : bad) {
        // A marker value: a failed parse must leave the caller's variable untouched, not half
        // filled or reset to null.
        Json value = "kept";
        std::string error;
        EXPECT_FALSE(parser.parse(text, value, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(value, "kept") << text;
    }
    // The parser is still good for the next document, and after a large one.
    Json value;
    std::string error;
    std::string large = "[\"" + std::string(200000, 'x') + "\"]";
    ASSERT_TRUE(parser.parse(large, value, error)) << error;
    EXPECT_EQ(value[0].get<std::string>().size(), 200000u);
    ASSERT_TRUE(parser.parse("[1]", value, error)) << error;
    EXPECT_EQ(value.dump(), "[1]");
}

TEST(JsonParser, AHostileObjectOfManyKeysDoesNotHang) {
    // 200,000 distinct keys, then each again: looking keys up one by one would take minutes (the
    // test's time-out), found by hash it takes a fraction of a second.
    std::string text = "{";
    // The first round gives every key the value 0 and the second gives it 1, so the checks below
    // can tell that the last value won while the first position was kept.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 200000; ++i)
            text.append("\"")
                .append(std::to_string(i))
                .append("\":")
                .append(std::to_string(round)) += ',';
    // Overwrites the comma after the last member, which would make the text invalid JSON.
    text.back() = '}';
    JsonParser parser(kMaxJsonDepth);
    Json value;
    std::string error;
    ASSERT_TRUE(parser.parse(text, value, error)) << error;
    // Checked before the lookup below, because operator[] on a non-const object adds a key that is
    // missing and would change the size.
    EXPECT_EQ(value.size(), 200000u);
    EXPECT_EQ(value["199999"], 1);
    EXPECT_EQ(value.begin().key(), "0");
}

TEST(SocketPacket, AnEventSplitOnOneThreadAndParsedOnAnotherIsTheSame) {
    std::string error;
    // With the last argument true the decoder reads only the prefix and hands the payload on as
    // raw text in eventText; decodeEventPayload does the JSON work later.
    auto split = decodeSocketPacket(R"(2["res",{"en":"HB","data":{}}])", error, true);
    ASSERT_TRUE(split) << error;
    EXPECT_EQ(split->type, SocketPacketType::event);
    EXPECT_EQ(split->eventText, R"(["res",{"en":"HB","data":{}}])");
    JsonParser parser(kMaxJsonDepth);
    std::string name;
    Json args;
    ASSERT_TRUE(decodeEventPayload(split->eventText, parser, name, args, error)) << error;
    EXPECT_EQ(name, "res");
    EXPECT_EQ(args.dump(), R"([{"en":"HB","data":{}}])");
    // A numeric event name is accepted and turned into its text, so handlers are looked up by
    // string in either case.
    ASSERT_TRUE(decodeEventPayload("[5,1]", parser, name, args, error));
    EXPECT_EQ(name, "5");
    // What the split decoder lets through unread has to be refused here, including reserved names,
    // an empty array and text after the closing bracket.
    for (const char* bad : {"{}", "[]", "[{}]", "[null]", "[\"connect\"]", "[\"x\"", "[\"x\"]x"}) {
        EXPECT_FALSE(decodeEventPayload(bad, parser, name, args, error)) << bad;
    }
    // Only the frame is looked at on the I/O thread: a payload that is not JSON passes there.
    EXPECT_TRUE(decodeSocketPacket("2[\"x\"", error, true));
    // A missing payload is still refused in split mode, as that needs no JSON parsing.
    EXPECT_FALSE(decodeSocketPacket("2", error, true));
}

TEST(ServerUrl, ParsesAddressesAndBuildsTheHandshakeTarget) {
    struct Case {
        const char* url;
        bool tls;
        const char* host;
        const char* port;
        const char* target;
    };
    // The cases show the defaults: port 80 or 443 by scheme, and /socket.io/ when the path is only
    // "/" or absent. A path of its own is kept and gains a closing slash, the URL's own query goes
    // after the fixed parameters, the scheme's case is ignored, and an IPv6 host loses its
    // brackets.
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
    // Names are percent-encoded as well as values. A space becomes %20, not '+', and "é" becomes
    // its two UTF-8 bytes, C3 and A9. Left as it is, the '&' would start a new parameter.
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
        // For attempt 1 and rand 0.45 the base is 1000 * 2 = 2000, the deviation 0.45 * 0.5 * 2000
        // = 450, and floor(4.5) = 4 is even, so 2000 - 450 = 1550. The cap comes after the
        // deviation: attempt 2 with 0.95 gives 4000 + 1900 = 5900, cut to 5000. The very large
        // attempts check that the doubling ends at the maximum instead of overflowing.
        EXPECT_EQ(Backoff::duration(1000ms, 5000ms, 0.5, c.attempt, c.rand).count(), c.ms)
            << "attempt " << c.attempt << " rand " << c.rand;
    }
    // With a factor of 0 the random number has no effect, leaving the plain doubled delay.
    EXPECT_EQ(Backoff::duration(1000ms, 5000ms, 0.0, 1, 0.7).count(), 2000);
}

TEST(Backoff, CountsAttemptsWithinTheDocumentedBoundsAndResets) {
    double draw = 0.0;
    // The generator returns a variable captured by reference, so the test decides each random
    // number.
    Backoff backoff(1000ms, 5000ms, 0.5, [&] { return draw; });
    // Each pair is the doubled base less and plus half, then capped at 5000. The fourth base is
    // 8000, giving 4000 to 12000, hence {4000, 5000}; the fifth is 16000, whose lower end of 8000
    // is already over the cap.
    const std::vector<std::pair<std::int64_t, std::int64_t>> bounds = {
        {500, 1500}, {1000, 3000}, {2000, 5000}, {4000, 5000}, {5000, 5000}};
    for (const auto& [low, high] : bounds) {
        std::int64_t lowest = high, highest = low;
        for (draw = 0.0; draw < 1.0; draw += 0.001) {
            // Uses the static formula with the current attempt count, since calling next() for
            // each draw would move on to the next attempt every time.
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
    draw = 0.0;
    // After the reset the count is 0 again, and a draw of 0 gives no deviation, so exactly the
    // base delay comes back.
    EXPECT_EQ(backoff.next(), 1000ms);
}

}  // namespace
}  // namespace sio::detail
