// Frames a broken or hostile server could send, written straight to the WebSocket by the node
// test server. None may crash the client (the debug build runs this under the sanitizers).
#include <gtest/gtest.h>

#include "frame_loop.h"
#include "test_server.h"

namespace sio_test {
namespace {

using namespace std::chrono_literals;

// One row: the frame goes out through the server's "raw" event, and closes picks which of the two
// outcomes the loop below expects.
struct BadFrame {
    const char* label;
    std::string frame;
    bool closes;  // the protocol demands a close ("parse error"); otherwise the frame is dropped
};

// Depth 2 gives 42["x",[[]]]: the JSON is well formed, so only its nesting can make the client
// refuse it.
std::string deeplyNested(int depth) {
    return "42[\"x\"," + std::string(depth, '[') + std::string(depth, ']') + "]";
}

// One client goes through every row, so each row starts on the session the row before it left
// behind.
TEST(BadInput, MalformedFramesAreDroppedOrCloseCleanly) {
    const std::vector<BadFrame> cases = {
        {"unknown Engine.IO type", "9hello", false},
        {"empty text frame", "", false},
        {"client-only pong", "3", false},
        {"noop", "6", false},
        {"second open packet", "0{\"sid\":\"x\",\"pingInterval\":1,\"pingTimeout\":1}", false},
        {"binary event", "451-[\"x\",{\"_placeholder\":true,\"num\":0}]", false},
        {"event for another namespace", "42/admin,[\"x\"]", false},
        {"ack nobody asked for", "431[\"x\"]", false},
        {"payload that is not JSON", "4abc", true},
        {"event that is not an array", "42{}", true},
        {"empty event array", "42[]", true},
        {"event named by an object", "42[{}]", true},
        {"reserved event name", "42[\"connect\"]", true},
        {"unknown Socket.IO type", "47", true},
        {"truncated JSON", "42[\"x\",{\"a\":", true},
        {"DISCONNECT with a payload", "41{}", true},
        {"deeply nested payload", deeplyNested(10000), true},
    };
    TestServer server(ServerKind::node);
    sio::Options options;
    // Short waits let the reconnection after each closing row fit well inside the 3 s allowed for
    // it.
    options.reconnectionDelay = 10ms;
    options.reconnectionDelayMax = 20ms;
    FrameLoop loop(server.url(), options);
    loop.listen("echo");
    // Several of the bad frames name "x"; listening for it makes one that got through show up in
    // the count.
    loop.listen("x");
    ASSERT_TRUE(loop.waitFor("connect"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Counts run over the whole test, so they are taken before the frame goes out and the
        // waits ask for one more.
        int disconnects = loop.count("disconnect");
        int connects = loop.count("connect");
        int echoes = loop.count("event", "echo");
        loop.client().emit("raw", c.frame);
        if (c.closes) {
            ASSERT_TRUE(loop.waitFor("disconnect", {}, disconnects + 1, 3s));
            EXPECT_EQ(loop.last("disconnect")->text, "parse error");
            // It reconnects like after any other drop.
            ASSERT_TRUE(loop.waitFor("connect", {}, connects + 1, 3s));
        }
        // The same session (or the new one) still carries events both ways.
        loop.client().emit("echo", "after");
        // For a dropped frame the echo is also the barrier: it was asked for after the frame, so
        // by its arrival a wrong disconnect or event would have been counted.
        ASSERT_TRUE(loop.waitFor("event", "echo", echoes + 1, 3s));
        if (!c.closes) {
            EXPECT_EQ(loop.count("disconnect"), disconnects);
        }
        EXPECT_EQ(loop.count("event", "x"), 0);
    }
}

TEST(BadInput, NothingThatCameAfterAMalformedEventIsHandled) {
    TestServer server(ServerKind::node);
    sio::Options options;
    options.reconnectionDelay = 10ms;
    options.reconnectionDelayMax = 20ms;
    FrameLoop loop(server.url(), options);
    loop.listen("x");
    loop.listen("echo");
    ASSERT_TRUE(loop.waitFor("connect"));
    // Written back to back: the good ones reach the client with the bad one or right after it.
    loop.client().emit("raw", "42[\"x\",");
    // Each of these is a valid event by itself; only the truncated one before them keeps them from
    // being handled.
    for (int i = 0; i < 20; ++i) loop.client().emit("raw", "42[\"x\",1]");
    ASSERT_TRUE(loop.waitFor("disconnect", {}, 1, 3s));
    EXPECT_EQ(loop.last("disconnect")->text, "parse error");
    ASSERT_TRUE(loop.waitFor("connect", {}, 2, 3s));
    loop.client().emit("echo", "after");
    ASSERT_TRUE(loop.waitFor("event", "echo", 1, 3s));
    // Checked after an echo on the new session, so a leftover event carried across the
    // reconnection would be counted too.
    EXPECT_EQ(loop.count("event", "x"), 0);
    // The frames behind the malformed one must not bring further disconnects.
    EXPECT_EQ(loop.count("disconnect"), 1);
}

TEST(BadInput, BinaryFrameIsDropped) {
    TestServer server(ServerKind::node);
    FrameLoop loop(server.url());
    loop.listen("echo");
    ASSERT_TRUE(loop.waitFor("connect"));
    loop.client().emit("raw-binary");
    loop.client().emit("echo", "after");
    ASSERT_TRUE(loop.waitFor("event", "echo", 1, 3s));
    // The echo alone would not prove the session survived, since it could have come over a new
    // connection; that would have left a disconnect here.
    EXPECT_EQ(loop.count("disconnect"), 0);
}

TEST(BadInput, FrameAboveTheLimitEndsTheConnectionWhichThenReconnects) {
    TestServer server(ServerKind::node);
    sio::Options options;
    options.maxPayload = 64 * 1024;
    options.reconnectionDelay = 10ms;
    options.reconnectionDelayMax = 20ms;
    FrameLoop loop(server.url(), options);
    loop.listen("big");
    ASSERT_TRUE(loop.waitFor("connect"));
    // The number is the length of the string sent back: 65,536 - 100 = 65,436 leaves room for the
    // event's own characters around it.
    loop.client().emit("big", 64 * 1024 - 100);  // fits
    ASSERT_TRUE(loop.waitFor("event", "big"));
    // 65,537 characters exceed the limit before the event's framing is even added.
    loop.client().emit("big", 64 * 1024 + 1);
    ASSERT_TRUE(loop.waitFor("disconnect", {}, 1, 3s));
    EXPECT_EQ(loop.last("disconnect")->text, "transport error");
    EXPECT_EQ(loop.count("event", "big"), 1);
    ASSERT_TRUE(loop.waitFor("connect", {}, 2, 3s));
}

// With maxPayload left unset, the two sizes bracket the limit: 900,000 characters arrive whole,
// 1,000,001 end the connection.
TEST(BadInput, DefaultLimitIsTheServersMaxPayload) {
    TestServer server(ServerKind::node);
    FrameLoop loop(server.url());
    loop.listen("big");
    ASSERT_TRUE(loop.waitFor("connect"));
    loop.client().emit("big", 900'000);
    ASSERT_TRUE(loop.waitFor("event", "big"));
    EXPECT_EQ(loop.last("event")->value[0].get<std::string>().size(), 900'000u);
    loop.client().emit("big", 1'000'001);
    ASSERT_TRUE(loop.waitFor("disconnect", {}, 1, 3s));
    EXPECT_EQ(loop.count("event", "big"), 1);
}

}  // namespace
}  // namespace sio_test
