/*
 * Drives a headless game through its automation port as an outside program would: one JSON request
 * per line over a loopback TCP socket, one JSON answer per line back. The fixture builds a screen
 * whose controls differ in the one thing that makes a tap, hold or lookup succeed or be refused.
 * Widget callbacks write to fixture members, so the tests can compare what the port answered with
 * what really happened in the game. Client and server share the test thread, so a request is only
 * served while Ask polls. The last test skips the socket and hands its request straight to a
 * server.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/automation.h"
#include "engine/display.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace engine::automation {
namespace {

// A headless game with a small screen, its automation port, and a driver connected over TCP.
class AutomationRun : public ::testing::Test {
  protected:
    void SetUp() override {
        world.RegisterScreen("Dashboard", [this](Node& root) {
            Node* canvas = root.AddChild("Canvas");
            canvas->AddComponent<Canvas>();
            // Each control on a spot of its own, as on a screen; a full-width panel lies over the
            // last button.
            Node* play = canvas->AddChild("OnlineMulitPlayer");
            // Both clickable buttons append their node name to the same string, so comparing it
            // with one name proves that exactly one click happened, and on which button.
            play->position = {0, 600, 0};
            play->AddComponent<Image>();
            play->AddComponent<Button>()->onClick = [this](const std::string& n) { clicks += n; };
            Node* locked = canvas->AddChild("4Player");
            locked->position = {0, 400, 0};
            locked->AddComponent<Image>();
            locked->AddComponent<Button>()->interactable = false;
            Node* under = canvas->AddChild("1vs1");
            under->position = {0, -600, 0};
            under->AddComponent<Image>();
            under->AddComponent<Button>()->onClick = [this](const std::string& n) { clicks += n; };
            Node* popup = canvas->AddChild("Popup");
            // Zero scale on the parent hides exitYes while the child itself stays active and
            // interactable, which separates "hidden" from "disabled" and "not active".
            popup->scale = {0, 0, 0};
            popup->AddChild("exitYes")->AddComponent<Button>();
            canvas->AddChild("Off")->AddComponent<Button>();
            canvas->FindPath("Off")->SetActive(false);
            Node* token = canvas->AddChild("R1");
            token->position = {0, 200, 0};
            token->AddComponent<Image>();
            token->AddComponent<Tappable>()->onTap = [this] { ++tokenTaps; };
            token->AddComponent<LongPress>()->onLongPress = [this] { ++holds; };
            Node* seat = canvas->AddChild("Player3");
            seat->position = {300, -600, 0};
            auto* seatHold = seat->AddComponent<LongPress>();
            // This node has no Image, so the hold area gets its own size. Around (300, -600) it
            // spans x 200 to 400 and y -700 to -500, inside the panel's x -540 to 540 and y -800
            // to -400.
            seatHold->size = {200, 200};
            seatHold->onLongPress = [this] { ++holds; };
            auto* panel = canvas->AddChild("LeftOverPanel")->AddComponent<Image>();
            panel->node()->position = {0, -600, 0};
            panel->size = {1080, 400};
            // Being a raycast target is what lets the panel take the touch from the nodes under
            // it; the "covered by" refusals depend on it.
            panel->raycastTarget = true;
            auto* input = canvas->AddChild("joinCodeInput")->AddComponent<TextInput>();
            input->onValueChanged = [this](const std::string& t) { changed = t; };
            auto* fill = canvas->AddChild("timerFill")->AddComponent<Image>();
            fill->node()->position = {0, 0, 0};
            fill->radialFill = true;
            fill->fillAmount = 0.75f;
            auto* chips = canvas->AddChild("userChips")->AddComponent<Text>();
            chips->text = "₹ 1,000";
        });
        world.LoadScreenNow("Dashboard");
        display = CreateHeadlessDisplay(world, {LUDO_TEST_DATA_DIR, 270, 480, "test"});
        // The callback is what makes the "step" op possible: the server passes on the frame count
        // and delta, and the fixture's loop runs them. Without one the op is refused, as the last
        // test shows.
        server = std::make_unique<Server>(
            world, display.get(), [this](int frames, double dt) { loop.StepFrames(frames, dt); });
        // Port 0 lets the system pick a free port, so parallel runs don't collide; port() then
        // tells the client where to connect.
        ASSERT_TRUE(server->Listen(0));
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(server->port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // This can succeed before the server has polled even once, because the kernel completes
        // the handshake for a listening socket.
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    }
    // Runs even when an ASSERT in SetUp failed, so the socket may not have been opened. The state
    // provider outlives the fixture's server, and a provider left behind would break the check
    // that state is empty without one.
    void TearDown() override {
        if (fd >= 0) close(fd);
        SetStateProvider(nullptr);
    }

    // Sends one line and serves the port until the answer line arrives.
    Json Ask(const std::string& line) {
        std::string out = line + "\n";
        // Checks in this method are EXPECT and not ASSERT, since ASSERT needs a function that
        // returns void.
        EXPECT_EQ(send(fd, out.data(), out.size(), 0), static_cast<ssize_t>(out.size()));
        std::string got;
        // At most 200 rounds, so a missing answer fails the test instead of hanging it.
        for (int i = 0; i < 200 && got.find('\n') == std::string::npos; ++i) {
            server->Poll(10);
            char buf[65536];
            // Must not block: the server runs on this same thread, and a waiting read would keep
            // it from being polled. A long answer may come in pieces, which are appended until the
            // newline shows up.
            ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) got.append(buf, static_cast<size_t>(n));
        }
        EXPECT_NE(got.find('\n'), std::string::npos) << "no answer to " << line;
        // Text after the first newline is dropped, so this relies on one answer line per request.
        // With no newline, substr takes all that came.
        return Json::parse(got.substr(0, got.find('\n')));
    }

    // Members are destroyed in reverse order, so the server goes before the display, loop and
    // world that it was given or reaches through its callback. Keep the world first and the server
    // after the other three.
    World world;
    FrameLoop loop{world};
    std::unique_ptr<Display> display;
    std::unique_ptr<Server> server;
    int fd = -1;
    std::string clicks, changed;
    // The token and the covered seat both count into holds, so an unwanted hold on the seat would
    // show up there.
    int tokenTaps = 0, holds = 0;
};

TEST_F(AutomationRun, TreeAndFindReportTheFieldsTestsRead) {
    Json screen = Ask(R"({"id":1,"op":"screen"})");
    EXPECT_EQ(screen["id"], 1);
    EXPECT_EQ(screen["ok"], true);
    EXPECT_EQ(screen["screen"], "Dashboard");

    Json tree = Ask(R"({"id":2,"op":"tree"})");
    ASSERT_TRUE(tree["ok"].get<bool>());
    // Without this flag the test would pass even if the tree left the node out.
    bool sawExit = false;
    for (const auto& n : tree["nodes"])
        if (n["name"] == "exitYes") {
            sawExit = true;
            EXPECT_EQ(n["path"], "Canvas/Popup/exitYes");
            // "shown" takes the parent's zero scale into account, while "enabled" reports only the
            // button's own state.
            EXPECT_EQ(n["shown"], false);
            EXPECT_EQ(n["enabled"], true);
        }
    EXPECT_TRUE(sawExit);

    Json fill = Ask(R"({"id":3,"op":"find","name":"timerFill"})");
    EXPECT_FLOAT_EQ(fill["node"]["fillAmount"].get<float>(), 0.75f);
    Json chips = Ask(R"({"id":4,"op":"find","path":"Canvas/userChips"})");
    // The rupee sign takes several bytes in UTF-8, so this also checks that such text survives the
    // trip through JSON.
    EXPECT_EQ(chips["node"]["text"], "₹ 1,000");
    EXPECT_EQ(chips["node"]["scale"], Json::parse("[1.0,1.0,1.0]"));
    Json locked = Ask(R"({"id":5,"op":"find","name":"4Player"})");
    EXPECT_EQ(locked["node"]["enabled"], false);
}

TEST_F(AutomationRun, TapsWhatAPlayerCouldTapAndRefusesTheRest) {
    EXPECT_EQ(Ask(R"({"id":1,"op":"tap","name":"OnlineMulitPlayer"})")["ok"], true);
    EXPECT_EQ(clicks, "OnlineMulitPlayer");
    EXPECT_EQ(Ask(R"({"id":2,"op":"tap","name":"R1"})")["ok"], true);
    EXPECT_EQ(tokenTaps, 1);
    struct Case {
        const char* request;
        const char* error;
    } refused[] = {
        {R"({"id":3,"op":"tap","name":"4Player"})", "disabled"},
        {R"({"id":4,"op":"tap","path":"Canvas/Popup/exitYes"})", "hidden"},
        {R"({"id":5,"op":"tap","name":"Off"})", "not active"},
        {R"({"id":6,"op":"tap","name":"userChips"})", "nothing to tap"},
        {R"({"id":7,"op":"tap","name":"NoSuchButton"})", "no node named"},
        // A finger on the button would touch the panel over it.
        {R"({"id":8,"op":"tap","name":"1vs1"})", "covered by \"Canvas/LeftOverPanel\""},
    };
    // Each error is matched by a fragment, so the wording around it may change.
    for (const auto& c : refused) {
        Json a = Ask(c.request);
        EXPECT_EQ(a["ok"], false) << c.request;
        EXPECT_NE(a["error"].get<std::string>().find(c.error), std::string::npos) << a.dump();
    }
    // Unchanged since the first tap: the refused ones, 1vs1 with its live callback among them,
    // clicked nothing.
    EXPECT_EQ(clicks, "OnlineMulitPlayer");
}

// R1 answers both taps and holds, so it shows that the two ops reach different callbacks. exitYes
// has no LongPress either, yet the expected reason is "hidden".
TEST_F(AutomationRun, LongPressesWhatAFingerCouldHold) {
    EXPECT_EQ(Ask(R"({"id":1,"op":"longpress","name":"R1"})")["ok"], true);
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(tokenTaps, 0);  // held, not tapped
    struct Case {
        const char* request;
        const char* error;
    } refused[] = {
        {R"({"id":2,"op":"longpress","name":"OnlineMulitPlayer"})", "answers no long press"},
        {R"({"id":3,"op":"longpress","name":"Player3"})", "covered by \"Canvas/LeftOverPanel\""},
        {R"({"id":4,"op":"longpress","path":"Canvas/Popup/exitYes"})", "hidden"},
    };
    for (const auto& c : refused) {
        Json a = Ask(c.request);
        EXPECT_EQ(a["ok"], false) << c.request;
        EXPECT_NE(a["error"].get<std::string>().find(c.error), std::string::npos) << a.dump();
    }
    EXPECT_EQ(holds, 1);
    EXPECT_EQ(clicks, "");
}

TEST_F(AutomationRun, TypesStepsAndReadsStateAndLog) {
    Json typed = Ask(R"({"id":1,"op":"type","name":"joinCodeInput","text":"123456"})");
    EXPECT_EQ(typed["ok"], true);
    EXPECT_EQ(changed, "123456");
    // userChips is a plain Text, not a TextInput, so it takes no typing.
    EXPECT_EQ(Ask(R"({"id":2,"op":"type","name":"userChips","text":"x"})")["ok"], false);

    uint64_t frames = world.clock().frameCount;
    Json stepped = Ask(R"({"id":3,"op":"step","frames":30,"dt":0.1})");
    EXPECT_EQ(stepped["ok"], true);
    EXPECT_EQ(world.clock().frameCount, frames + 30);
    // 30 frames of 0.1 s make 3.0 s, which also shows that serving the earlier request moved no
    // game time. The tolerance absorbs rounding from adding 0.1 repeatedly.
    EXPECT_NEAR(stepped["time"].get<double>(), 3.0, 1e-9);

    EXPECT_EQ(Ask(R"({"id":4,"op":"state"})")["state"], Json::object());
    SetStateProvider([] { return Json{{"gameState", "ONLINE"}, {"coins", 500}}; });
    EXPECT_EQ(Ask(R"({"id":5,"op":"state"})")["state"]["gameState"], "ONLINE");

    // Taken before logging, so this is the number the next line will get. "since" includes that
    // line, and "next" is one higher, ready to be passed as the following "since".
    uint64_t since = log::NextSeq();
    log::Info("Bundle Not Load >>>>>>>>>");
    Json logged = Ask(R"({"id":6,"op":"log","since":)" + std::to_string(since) + "}");
    ASSERT_EQ(logged["lines"].size(), 1u);
    EXPECT_EQ(logged["lines"][0]["text"], "Bundle Not Load >>>>>>>>>");
    EXPECT_EQ(logged["lines"][0]["level"], "info");
    EXPECT_EQ(logged["next"], since + 1);

    EXPECT_EQ(Ask(R"({"id":7,"op":"pause"})")["ok"], true);
    EXPECT_TRUE(world.paused());
    Ask(R"({"id":8,"op":"resume"})");
    EXPECT_FALSE(world.paused());
}

TEST_F(AutomationRun, BadRequestsGetClearErrorsAndTheGameGoesOn) {
    struct Case {
        const char* request;
        const char* error;
    } bad[] = {
        {"this is not json", "not a JSON object"},
        {"[1,2]", "not a JSON object"},
        {R"({"id":1})", "missing \"op\""},
        {R"({"id":2,"op":"fly"})", "unknown op \"fly\""},
        {R"({"id":3,"op":"find"})", "give \"name\" or \"path\""},
        {R"({"id":4,"op":"find","path":"Canvas/Nope"})", "no node at path"},
        {R"({"id":5,"op":"step","frames":"many"})", "failed"},
        {R"({"id":6,"op":"screenshot"})", "missing \"file\""},
    };
    // All cases go over one connection, so every answer also shows that the bad lines before it
    // did not end it.
    for (const auto& c : bad) {
        Json a = Ask(c.request);
        EXPECT_EQ(a["ok"], false) << c.request;
        EXPECT_NE(a["error"].get<std::string>().find(c.error), std::string::npos) << a.dump();
    }
    EXPECT_EQ(Ask(R"({"id":9,"op":"screen"})")["screen"], "Dashboard");
}

TEST_F(AutomationRun, HeadlessScreenshotRendersOffscreen) {
    auto file = std::filesystem::temp_directory_path() /
                ("ludo_auto_shot_" + std::to_string(getpid()) + ".png");
    // Removes any leftover first, so that the size check can't pass on an old picture.
    std::filesystem::remove(file);
    Json a = Ask(R"({"id":1,"op":"screenshot","file":")" + file.string() + "\"}");
    EXPECT_EQ(a["ok"], true) << a.dump();
    EXPECT_GT(std::filesystem::file_size(file), 100u);
    std::filesystem::remove(file);
}

// No display, no step callback and no Listen: Handle answers the request directly, and the empty
// callback is what gets the step refused.
TEST(AutomationStep, RefusedWithoutAManualClock) {
    World world;
    Server server(world, nullptr, nullptr);
    Json a = server.Handle(R"({"id":1,"op":"step","frames":1})");
    EXPECT_EQ(a["ok"], false);
    EXPECT_NE(a["error"].get<std::string>().find("--manual-clock"), std::string::npos);
}

}  // namespace
}  // namespace engine::automation
