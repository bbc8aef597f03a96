// The client against the real servers: the socket.io npm package and python-socketio.
#include <gtest/gtest.h>

#include <thread>

#include "frame_loop.h"
#include "test_server.h"

namespace sio_test {
namespace {

using namespace std::chrono_literals;
using sio::Json;
using sio::ManagerState;

class LiveServer : public ::testing::TestWithParam<ServerKind> {};

TEST_P(LiveServer, ConnectsWithSidAndReportsOnTheFrameThread) {
    TestServer server(GetParam());
    FrameLoop loop(server.url());
    EXPECT_EQ(loop.client().state(), ManagerState::opening);
    ASSERT_TRUE(loop.waitFor("connect"));
    const auto& connect = *loop.last("connect");
    EXPECT_FALSE(connect.text.empty());
    EXPECT_EQ(connect.text, loop.client().id());
    EXPECT_EQ(connect.thread, std::this_thread::get_id());
    EXPECT_TRUE(loop.client().connected());
    EXPECT_EQ(loop.client().state(), ManagerState::open);
}

TEST_P(LiveServer, EchoesArgumentsOfEveryKind) {
    TestServer server(GetParam());
    FrameLoop loop(server.url());
    loop.listen("echo");
    // Sent before the connection is up: kept and sent right after the connect.
    const std::vector<Json> cases = {
        Json::array({"plain text"}),
        Json::array({""}),
        Json::array({42}),
        Json::array({-1.5}),
        Json::array({true}),
        Json::array({nullptr}),
        Json::array({"Grüße, 世界, 🎲 and \"quotes\" \\ /"}),
        Json::array({Json{{"en", "HB"}, {"data", Json::object()}}}),
        Json::array({Json{{"z", 1}, {"a", Json::array({1, "two", Json{{"three", 3}}})}}}),
        Json::array({"{\"en\":\"SP\",\"data\":{\"id\":7}}"}),
        Json::array({"several", 2, Json{{"k", "v"}}}),
    };
    for (const auto& args : cases) ASSERT_TRUE(loop.client().emitArgs("echo", args));
    ASSERT_TRUE(loop.waitFor("event", "echo", static_cast<int>(cases.size())));
    std::vector<Json> echoed;
    for (const auto& h : loop.seen())
        if (h.kind == "event") echoed.push_back(h.value);
    ASSERT_EQ(echoed.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(echoed[i], cases[i]) << "case " << i;
        // Key order is the order received.
        EXPECT_EQ(echoed[i].dump(), cases[i].dump()) << "case " << i;
    }
}

TEST_P(LiveServer, EmitsWrittenAtOnceKeepTheirOrderWhenTheSocketFillsUp) {
    TestServer server(GetParam());
    FrameLoop loop(server.url());
    loop.listen("echo");
    ASSERT_TRUE(loop.waitFor("connect"));
    loop.runFor(50ms);  // the connect's own writes are out
    // Small emits go out at once. With the server not reading, big ones fill the socket: the rest
    // of the one that did not fit is the I/O thread's to write, before the emits that follow.
    server.pause();
    const std::string big(900 * 1000, 'b');
    std::vector<Json> sent;
    for (int i = 0; i < 40; ++i) {
        Json args = i % 4 == 3 ? Json::array({i, big}) : Json::array({i});
        ASSERT_TRUE(loop.client().emitArgs("echo", args));
        sent.push_back(std::move(args));
    }
    loop.runFor(100ms);
    server.resume();
    ASSERT_TRUE(loop.waitFor("event", "echo", 40, 20s));
    std::vector<Json> echoed;
    for (const auto& h : loop.seen())
        if (h.kind == "event") echoed.push_back(h.value);
    ASSERT_EQ(echoed.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(echoed[i], sent[i]) << "emit " << i;
    EXPECT_GE(loop.client().emitsWrittenAtOnce(), 1u);
    EXPECT_EQ(loop.count("disconnect"), 0);
}

TEST_P(LiveServer, AnswersPingsOverManyIntervals) {
    // Wide enough that a loaded two-core machine running the sanitizer build still answers in
    // time; seven intervals all the same.
    TestServer server(GetParam(), {"--ping-interval", "300", "--ping-timeout", "300"});
    FrameLoop loop(server.url());
    loop.listen("echo");
    ASSERT_TRUE(loop.waitFor("connect"));
    loop.runFor(2100ms);  // an unanswered ping would have closed the session
    EXPECT_EQ(loop.count("disconnect"), 0);
    loop.client().emit("echo", "still here");
    ASSERT_TRUE(loop.waitFor("event", "echo", 1, 3s));
    EXPECT_EQ(loop.count("connect"), 1);
}

TEST_P(LiveServer, SilentServerIsAPingTimeout) {
    // Windows wide enough that a loaded two-core machine running the sanitizer build keeps the
    // session up until the pause, and a reconnection wait long enough to be the state the frame
    // loop sees however late it hears of the drop.
    const auto interval = 1000ms, timeout = 1000ms;
    TestServer server(GetParam(), {"--ping-interval", std::to_string(interval.count()),
                                   "--ping-timeout", std::to_string(timeout.count())});
    sio::Options options;
    options.reconnectionDelay = 30s;
    options.reconnectionDelayMax = 30s;
    FrameLoop loop(server.url(), options);
    ASSERT_TRUE(loop.waitFor("connect"));
    auto paused = Clock::now();
    server.pause();
    ASSERT_TRUE(loop.waitFor("disconnect", "ping timeout", 1, 10s));
    // At most one interval plus the time-out after the last ping, with room for a busy machine.
    const Happening& drop = *loop.last("disconnect");
    EXPECT_LT(drop.since - paused, interval + timeout + 1000ms);
    EXPECT_EQ(loop.client().state(), ManagerState::reconnecting);
    server.resume();
}

TEST_P(LiveServer, ServerSideDisconnectDoesNotReconnect) {
    TestServer server(GetParam());
    sio::Options options;
    options.reconnectionDelay = 50ms;
    options.reconnectionDelayMax = 100ms;
    FrameLoop loop(server.url(), options);
    ASSERT_TRUE(loop.waitFor("connect"));
    loop.client().emit("disconnect-me");
    ASSERT_TRUE(loop.waitFor("disconnect"));
    EXPECT_EQ(loop.last("disconnect")->text, "io server disconnect");
    loop.runFor(400ms);
    EXPECT_EQ(loop.count("connect"), 1);
    EXPECT_EQ(loop.client().state(), ManagerState::closed);
    EXPECT_FALSE(loop.client().connected());
    // The owner can open it again.
    loop.client().open();
    ASSERT_TRUE(loop.waitFor("connect", {}, 2));
}

TEST_P(LiveServer, ReconnectsByItselfAfterTheServerDiesWithinTheBackOffBounds) {
    auto server = std::make_unique<TestServer>(GetParam());
    int port = server->port();
    FrameLoop loop(server->url());
    ASSERT_TRUE(loop.waitFor("connect"));
    std::string firstSid = loop.client().id();
    server->kill();
    ASSERT_TRUE(loop.waitFor("disconnect"));
    EXPECT_EQ(loop.last("disconnect")->text, "transport close");
    EXPECT_EQ(loop.client().state(), ManagerState::reconnecting);
    server = std::make_unique<TestServer>(GetParam(), std::vector<std::string>{}, port);
    ASSERT_TRUE(loop.waitFor("connect", {}, 2, 15s));
    EXPECT_NE(loop.client().id(), firstSid);
    EXPECT_EQ(loop.client().state(), ManagerState::open);

    // Each failure (the drop, then any refused attempt) is followed by a wait of attempt n's
    // bounds: 500-1500 ms, 1000-3000 ms, 2000-5000 ms. A refused attempt fails in a few ms, so
    // the gap between two reports is the wait.
    const std::vector<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> bounds = {
        {500ms, 1500ms}, {1000ms, 3000ms}, {2000ms, 5000ms}};
    std::size_t attempt = 0;
    const Happening* failure = nullptr;
    for (const auto& h : loop.seen()) {
        if (h.kind == "disconnect") {
            failure = &h;
            continue;
        }
        if (!failure || (h.kind != "connect_error" && h.kind != "connect")) continue;
        ASSERT_LT(attempt, bounds.size());
        // Each report is seen some time after it happened (see Happening::since): the wait lies
        // between the shortest and the longest gap the two polls allow.
        auto longest = h.at - failure->since, shortest = h.since - failure->at;
        EXPECT_GE(longest, bounds[attempt].first - 5ms) << "attempt " << attempt + 1;
        EXPECT_LE(shortest, bounds[attempt].second + 300ms) << "attempt " << attempt + 1;
        ++attempt;
        failure = &h;
    }
    EXPECT_GE(attempt, 1u);
}

TEST_P(LiveServer, MiddlewareRefusalIsAConnectErrorWithTheServersMessage) {
    TestServer server(GetParam());
    sio::Options options;
    options.query = {{"refuse", "1"}};
    options.reconnectionDelay = 50ms;
    FrameLoop loop(server.url(), options);
    ASSERT_TRUE(loop.waitFor("connect_error"));
    const Json& error = loop.last("connect_error")->value;
    EXPECT_EQ(error["message"], "Not authorized");
    EXPECT_EQ(error["data"], (Json{{"code", 401}, {"content", "refused by the test server"}}));
    loop.runFor(300ms);
    EXPECT_EQ(loop.count("connect"), 0);
    EXPECT_EQ(loop.count("connect_error"), 1);  // refused namespaces are not retried
    EXPECT_EQ(loop.client().state(), ManagerState::closed);
}

TEST_P(LiveServer, CloseReportsAtOnceAndDestructionIsPrompt) {
    TestServer server(GetParam());
    auto loop = std::make_unique<FrameLoop>(server.url());
    loop->listen("echo");
    ASSERT_TRUE(loop->waitFor("connect"));
    loop->client().emit("echo", "reply that must never be delivered");
    loop->client().close();
    ASSERT_EQ(loop->count("disconnect"), 1);  // inside close() itself
    EXPECT_EQ(loop->last("disconnect")->text, "io client disconnect");
    EXPECT_EQ(loop->client().state(), ManagerState::closed);
    loop->runFor(300ms);
    EXPECT_EQ(loop->count("event"), 0);
    EXPECT_EQ(loop->count("connect"), 1);

    loop->client().open();
    ASSERT_TRUE(loop->waitFor("connect", {}, 2));
    auto start = Clock::now();
    loop.reset();
    EXPECT_LT(Clock::now() - start, 1500ms);
}

INSTANTIATE_TEST_SUITE_P(Servers, LiveServer,
                         ::testing::Values(ServerKind::node, ServerKind::python),
                         [](const auto& info) { return std::string(name(info.param)); });

// What only the node server's test script offers.

TEST(NodeServer, ExtraQueryParametersReachTheHandshake) {
    TestServer server(ServerKind::node);
    sio::Options options;
    options.query = {{"token", "a b&c=d/é"}, {"v", "3"}};
    FrameLoop loop(server.url(), options);
    loop.listen("query");
    ASSERT_TRUE(loop.waitFor("connect"));
    loop.client().emit("query");
    ASSERT_TRUE(loop.waitFor("event", "query"));
    EXPECT_EQ(loop.last("event")->value[0], (Json{{"token", "a b&c=d/é"}, {"v", "3"}}));
}

// A bounded poll handles its share of what waits and leaves the rest, in order, for the next
// polls: a flood of messages costs each frame a bounded time.
TEST(NodeServer, ABoundedPollHandlesItsShareAndTheRestWaitsInOrder) {
    constexpr int kEvents = 300;
    constexpr std::size_t kShare = 40;
    TestServer server(ServerKind::node);
    FrameLoop loop(server.url());
    ASSERT_TRUE(loop.waitFor("connect"));
    std::vector<int> got;
    loop.client().on("echo", [&](const Json& args) { got.push_back(args[0].get<int>()); });
    for (int i = 0; i < kEvents; ++i) loop.client().emit("echo", i);
    // Everything arrives first; a poll of none only moves it from the inbox to the waiting list.
    const auto deadline = Clock::now() + 10s;
    while (loop.client().waiting() < static_cast<std::size_t>(kEvents) && Clock::now() < deadline) {
        EXPECT_EQ(loop.client().poll(0), 0u);
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(loop.client().waiting(), static_cast<std::size_t>(kEvents));
    ASSERT_TRUE(got.empty());
    int polls = 0;
    while (got.size() < static_cast<std::size_t>(kEvents) && polls < 100) {
        const std::size_t before = got.size();
        EXPECT_LE(loop.client().poll(kShare), kShare);
        EXPECT_LE(got.size() - before, kShare);
        ++polls;
    }
    EXPECT_EQ(polls, (kEvents + kShare - 1) / kShare);
    EXPECT_EQ(loop.client().waiting(), 0u);
    for (int i = 0; i < kEvents; ++i) ASSERT_EQ(got[static_cast<std::size_t>(i)], i);
}

// A peer that sends far faster than the frame thread polls fills the inbox only to its bound:
// the connection is then dropped as broken ("inbox overflow"), what waits of it is dropped
// unhandled, and it reconnects.
struct FloodCase {
    const char* bound;
    int events;
    std::size_t payload;
    std::size_t maxEvents;
    std::size_t maxBytes;
};

class InboxBound : public ::testing::TestWithParam<FloodCase> {};

TEST_P(InboxBound, AFloodPastTheBoundDropsTheConnectionAndItReconnects) {
    const FloodCase& c = GetParam();
    const int kFlood = c.events;
    sio::Options options;
    options.maxWaitingEvents = c.maxEvents;
    options.maxWaitingBytes = c.maxBytes;
    options.reconnectionDelay = 100ms;
    options.reconnectionDelayMax = 200ms;
    TestServer server(ServerKind::node);
    FrameLoop loop(server.url(), options);
    ASSERT_TRUE(loop.waitFor("connect"));
    int flooded = 0;
    loop.client().on("flood", [&](const Json&) { ++flooded; });
    loop.client().emit("flood", kFlood, std::string(c.payload, 'x'));
    // The frame thread is busy for a while: the flood arrives meanwhile.
    std::size_t most = 0;
    const auto busyUntil = Clock::now() + 1500ms;
    while (Clock::now() < busyUntil) {
        most = std::max(most, loop.client().waiting());
        std::this_thread::sleep_for(10ms);
        loop.client().poll(0);  // takes what arrived into the waiting list, handles none
    }
    ASSERT_TRUE(loop.waitFor("disconnect", "inbox overflow"));
    ASSERT_TRUE(loop.waitFor("connect", {}, 2));
    EXPECT_LE(most, std::min<std::size_t>(c.maxEvents, c.maxBytes / c.payload) + 512)
        << "one read's events past the bound at most";
    EXPECT_LT(flooded, kFlood / 10) << "what waited of the dropped connection was not handled";
    EXPECT_EQ(loop.client().waiting(), 0u);
    // The new connection works.
    loop.listen("echo");
    loop.client().emit("echo", 7);
    ASSERT_TRUE(loop.waitFor("event", "echo"));
}

INSTANTIATE_TEST_SUITE_P(NodeServer, InboxBound,
                         ::testing::Values(FloodCase{"count", 100000, 40, 1000, 1u << 20},
                                           FloodCase{"bytes", 20000, 4000, 100000, 1u << 20}),
                         [](const auto& info) { return std::string(info.param.bound); });

TEST(Handshake, UnansweredHandshakeTimesOut) {
    SilentListener silent;
    sio::Options options;
    options.timeout = 300ms;
    options.reconnection = false;
    FrameLoop loop("ws://127.0.0.1:" + std::to_string(silent.port()), options);
    auto start = Clock::now();
    ASSERT_TRUE(loop.waitFor("connect_error", {}, 1, 3s));
    EXPECT_EQ(loop.last("connect_error")->value["message"], "timeout");
    EXPECT_GE(loop.last("connect_error")->at - start, 290ms);
    EXPECT_EQ(loop.client().state(), ManagerState::closed);
}

TEST(Handshake, TimedOutAttemptIsRetriedAndDestructionStaysPrompt) {
    SilentListener silent;
    sio::Options options;
    options.timeout = 100ms;
    options.reconnectionDelay = 20ms;
    options.reconnectionDelayMax = 20ms;
    auto loop =
        std::make_unique<FrameLoop>("ws://127.0.0.1:" + std::to_string(silent.port()), options);
    ASSERT_TRUE(loop->waitFor("connect_error", {}, 3, 3s));
    EXPECT_EQ(loop->client().state(), ManagerState::reconnecting);
    auto start = Clock::now();
    loop.reset();
    EXPECT_LT(Clock::now() - start, 1500ms);
}

TEST(Handshake, RefusedConnectionReportsTheTransportErrorAndGivesUpAfterTheAttempts) {
    sio::Options options;
    options.reconnectionDelay = 10ms;
    options.reconnectionDelayMax = 20ms;
    options.reconnectionAttempts = 2;
    FrameLoop loop("ws://127.0.0.1:" + std::to_string(closedPort()), options);
    ASSERT_TRUE(loop.waitFor("connect_error", {}, 3, 3s));
    EXPECT_NE(loop.last("connect_error")->value["message"].get<std::string>().find("refused"),
              std::string::npos);
    ASSERT_TRUE(loop.runUntil([&] { return loop.client().state() == ManagerState::closed; }, 2s));
    loop.runFor(100ms);
    EXPECT_EQ(loop.count("connect_error"), 3);  // the first attempt and two reconnections
}

TEST(Handshake, BadUrlsAreRefusedAtConstruction) {
    for (const char* url : {"", "127.0.0.1:80", "ftp://host/", "ws://:80/", "ws://host:0/",
                            "ws://host:99999/", "ws://[::1/"})
        EXPECT_THROW(sio::Client{url}, std::invalid_argument) << url;
}

}  // namespace
}  // namespace sio_test
