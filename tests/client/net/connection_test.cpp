#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "client/core/config_server.h"
#include "client/core/gs.h"
#include "client/core/ludo_loading.h"
#include "client/core/platform_state.h"
#include "client/core/startup_settings.h"
#include "client/lobby/login_proccess.h"
#include "client/net/dedor_socket_connection.h"
#include "client/net/message_receiver.h"
#include "client/net/socket_event_manager.h"
#include "client/net/socket_event_receiver.h"
#include "common/step_until.h"
#include "connection_server.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/widgets.h"
#include "engine/world.h"

using client::DEDORSocketConnection;
using client::DEDORSocketState;
using client::Json;

namespace {

// The connection in a world of its own with the loading overlay and the configuration (its fetch
// held back), against the real socket.io server.
class Connection : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        dir_ = std::filesystem::temp_directory_path() /
               ("conn_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        settings_ = std::make_unique<engine::Settings>((dir_ / "prefs.db").string());
        engine::Settings::SetCurrent(settings_.get());
        client::platform::CurrentState().reachable = [] { return false; };
        client::StartupSettings o;
        o.socketPort = server_.port();
        client::SetStartupSettings(o);

        world_ = std::make_unique<engine::World>();
        engine::Node* keep = world_->persistentRoot().AddChild("Keep");
        keep->AddComponent<client::Config_Server>();
        engine::Node* overlay = keep->AddChild("LudoLoading");
        overlay->scale = {0, 0, 0};
        overlay->AddChild("LoaderImage")->AddComponent<engine::Image>();
        overlay->AddChild("text")->AddComponent<engine::Text>();
        overlay->AddComponent<client::LudoLoading>();
        conn_ = client::CreateSocketConnection(*world_);
        DEDORSocketConnection::OnSocketOpenCustomCall.Add(this, [this] { ++opened_; });
        DEDORSocketConnection::OnSocketConnected.Add(this, [this] { ++connected_; });
        client::SetServerMessageReceiver([this](const Json& m) { received_.push_back(m); });
        Step();
    }
    void TearDown() override {
        DEDORSocketConnection::OnSocketOpenCustomCall.Remove(this);
        DEDORSocketConnection::OnSocketConnected.Remove(this);
        client::SetServerMessageReceiver(nullptr);
        world_.reset();
        engine::Settings::SetCurrent(nullptr);
        settings_.reset();
        client::platform::CurrentState() = {};
        std::filesystem::remove_all(dir_);
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world_->Step(1.0 / 60);
    }
    // Steps frames (in real time: the network answers in its own time) until `done` holds.
    bool StepUntil(const std::function<bool()>& done, double seconds = 10) {
        return testing_frames::StepUntil(*world_, done, seconds);
    }
    DEDORSocketState State() const { return conn_->socketState; }
    bool OverlayShown() const { return client::LudoLoading::Inst->IsOpen(); }
    void ConnectAndWait() {
        conn_->Connect();
        ASSERT_TRUE(StepUntil([&] { return State() == DEDORSocketState::Connect; }));
        ASSERT_TRUE(server_.WaitCount("connect", 1, 5));
    }

    ConnectionServer server_;
    std::filesystem::path dir_;
    std::unique_ptr<engine::Settings> settings_;
    std::unique_ptr<engine::World> world_;
    DEDORSocketConnection* conn_ = nullptr;
    int opened_ = 0;     // reopens after a drop
    int connected_ = 0;  // every open
    std::vector<Json> received_;
};

TEST_F(Connection, FirstConnectionRaisesNothingAndCarriesRequestsAndMessages) {
    EXPECT_EQ(State(), DEDORSocketState::None);
    ConnectAndWait();
    EXPECT_EQ(conn_->socketAddress(),
              "ws://127.0.0.1:" + std::to_string(server_.port()) + "/socket.io/");
    EXPECT_EQ(connected_, 1);  // raised as the open arrived, in the same frame
    Step(5);
    EXPECT_EQ(opened_, 0);
    EXPECT_EQ(connected_, 1);
    EXPECT_FALSE(OverlayShown());
    EXPECT_TRUE(conn_->IsConnected());

    // A request leaves as one string argument holding the JSON text; the log hides the password.
    uint64_t seq = engine::log::NextSeq();
    Json req = Json::parse(R"({"en":"SP","data":{"password":"s3cret","un":"Ravi"}})");
    conn_->SendData(req);
    ASSERT_TRUE(server_.WaitCount("req ", 1, 5));
    EXPECT_EQ(server_.Lines("req ").front(), "req " + Json(req.dump()).dump());
    EXPECT_TRUE(engine::log::Contains("<color=blue>Send : </color>", seq));
    EXPECT_FALSE(engine::log::Contains("s3cret", seq));

    // Every "res", the heartbeat included, moves the state to Running and reaches the dispatcher.
    server_.Command(R"(res {"en":"HB","data":{}})");
    ASSERT_TRUE(StepUntil([&] { return received_.size() == 1; }));
    EXPECT_EQ(State(), DEDORSocketState::Running);
    EXPECT_EQ(received_[0]["en"], "HB");
    // The heartbeat's traffic line is kept at debug level: it never reaches the terminal.
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Debug,
                                      "<color=blue>RECEIVE :: </color>{\"en\":\"HB\"", seq));
    EXPECT_FALSE(engine::log::Contains(engine::log::Level::Info, "{\"en\":\"HB\"", seq));
}

TEST_F(Connection, DropShowsTheOverlayNextFrameAndTheReopenNotifiesOnceNextFrame) {
    ConnectAndWait();
    server_.Command("drop");
    ASSERT_TRUE(StepUntil([&] { return State() == DEDORSocketState::Disconnect; }));
    EXPECT_FALSE(OverlayShown());  // the drop arrived in this frame
    Step();
    EXPECT_TRUE(OverlayShown());
    EXPECT_EQ(client::LudoLoading::Inst->text->text, "Reconnecting..");

    ASSERT_TRUE(StepUntil([&] { return State() == DEDORSocketState::Connect; }));
    EXPECT_EQ(opened_, 0);
    Step();
    EXPECT_EQ(opened_, 1);
    Step(30);
    EXPECT_EQ(opened_, 1);
    EXPECT_EQ(connected_, 2);
    EXPECT_TRUE(OverlayShown());  // the response events close it, not the connection
    EXPECT_EQ(conn_->managersBuilt(), 1);
}

TEST_F(Connection, TwoDropsBeforeTheFrameSeesThemGiveOneNotification) {
    ConnectAndWait();
    // Frames are held while the connection drops, comes back, drops again and comes back.
    server_.Command("drop-next 1");
    server_.Command("drop");
    ASSERT_TRUE(server_.WaitCount("connect", 3, 10));
    ASSERT_TRUE(server_.WaitCount("disconnect", 2, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(StepUntil([&] { return opened_ > 0; }, 5));
    Step(60);
    EXPECT_EQ(opened_, 1);
    EXPECT_TRUE(OverlayShown());
}

TEST_F(Connection, ClosedManagerIsRebuiltWithinAboutASecond) {
    ConnectAndWait();
    server_.Command("kick");  // a server-side disconnect ends the client's reconnection
    ASSERT_TRUE(StepUntil([&] { return State() == DEDORSocketState::Disconnect; }));
    int frames = 0;
    ASSERT_TRUE(StepUntil([&] {
        ++frames;
        return conn_->managersBuilt() == 2;
    }));
    EXPECT_LE(frames, 62);  // the check runs every second of game time
    ASSERT_TRUE(StepUntil([&] { return State() == DEDORSocketState::Connect; }));
    EXPECT_EQ(conn_->socketAddress(),
              "ws://127.0.0.1:" + std::to_string(server_.port()) + "/socket.io/");
    // The new manager has its subscriptions; the old one is gone, so each message arrives once.
    server_.Command(R"(res {"en":"UC","data":{"coins":5}})");
    ASSERT_TRUE(StepUntil([&] { return received_.size() == 1; }));
    Step(30);
    EXPECT_EQ(received_.size(), 1u);
    EXPECT_EQ(opened_, 1);
}

TEST_F(Connection, SecondConnectionStartReplacesTheFirst) {
    ConnectAndWait();
    conn_->Connect();
    ASSERT_TRUE(server_.WaitCount("disconnect", 1, 5));
    ASSERT_TRUE(server_.WaitCount("connect", 2, 5));
    ASSERT_TRUE(StepUntil([&] { return State() == DEDORSocketState::Connect; }));
    server_.Command(R"(res {"en":"HB","data":{}})");
    ASSERT_TRUE(StepUntil([&] { return received_.size() == 1; }));
    Step(30);
    EXPECT_EQ(received_.size(), 1u);
}

// A known player whose connection drops before the first sign-in reply signs in again as
// itself: its stored id and login type, not the still-empty user record.
TEST_F(Connection, AReopenBeforeTheFirstSignInReplySignsInTheStoredUser) {
    settings_->SetString("UID", "u-7");
    settings_->SetString("ULT", "guest");
    client::CreateGlobalState(*world_);
    client::CreateSocketEventManager(*world_);
    client::CreateLoginProccess(*world_);
    ConnectAndWait();
    ASSERT_TRUE(StepUntil([&] { return server_.Count("req ") == 1; }));
    server_.Command("drop");
    ASSERT_TRUE(StepUntil([&] { return opened_ == 1; }));
    ASSERT_TRUE(StepUntil([&] { return server_.Count("req ") == 2; }));
    for (const std::string& line : server_.Lines("req ")) {
        Json sent = Json::parse(Json::parse(line.substr(4)).get<std::string>());
        EXPECT_EQ(sent["en"], "SP");
        EXPECT_EQ(sent["data"]["_id"], "u-7") << line;
        EXPECT_EQ(sent["data"]["ult"], "guest") << line;
    }
}

// From a drop until the server answers the next sign-in, only the sign-in goes out; other
// requests are dropped with a log line instead of reaching the server ahead of the re-login.
TEST_F(Connection, RequestsDuringADropWaitForNoOneAndTheSignInGoesFirst) {
    settings_->SetString("UID", "u-7");
    settings_->SetString("ULT", "guest");
    client::CreateGlobalState(*world_);
    auto* sem = client::CreateSocketEventManager(*world_);
    client::CreateLoginProccess(*world_);
    client::CreateSocketEventReceiver(*world_);
    const std::string reply =
        R"(res {"en":"SP","data":{"tbid":"","_id":"u-7","ult":"guest","un":"G","pp":"",)"
        R"("coins":5}})";
    auto names = [&] {
        std::vector<std::string> out;
        for (const std::string& line : server_.Lines("req "))
            out.push_back(Json::parse(Json::parse(line.substr(4)).get<std::string>())["en"]);
        return out;
    };
    ConnectAndWait();
    ASSERT_TRUE(StepUntil([&] { return server_.Count("req ") == 1; }));
    server_.Command(reply);
    ASSERT_TRUE(StepUntil([&] { return engine::log::Contains("\"_id\":\"u-7\",\"ult\""); }));
    conn_->SendData(sem->EmptyEvent("GETBOOT"));  // signed in: goes at once
    ASSERT_TRUE(StepUntil([&] { return server_.Count("req ") == 2; }));

    server_.Command("drop");
    ASSERT_TRUE(StepUntil([&] { return State() == DEDORSocketState::Disconnect; }));
    uint64_t seq = engine::log::NextSeq();
    conn_->SendData(sem->EmptyEvent("GETBOOT"));  // during the drop
    EXPECT_TRUE(engine::log::Contains("Request \"GETBOOT\" not sent: not signed in again", seq));
    ASSERT_TRUE(StepUntil([&] { return opened_ == 1; }));
    conn_->SendData(sem->EmptyEvent("INAPPPOWERLIST"));  // open again, the re-login not answered
    ASSERT_TRUE(StepUntil([&] { return server_.Count("req ") == 3; }));  // the re-login
    server_.Command(reply);
    ASSERT_TRUE(StepUntil([&] { return !conn_->AwaitingSignIn(); }));
    conn_->SendData(sem->EmptyEvent("GETBOOT"));
    ASSERT_TRUE(StepUntil([&] { return server_.Count("req ") == 4; }));
    Step(30);
    EXPECT_EQ(names(), (std::vector<std::string>{"SP", "GETBOOT", "SP", "GETBOOT"}));
}

// A server that is down at launch: the error callback sets the state, logs, and the connection
// goes on trying by itself.
TEST_F(Connection, AServerDownAtLaunchIsAnErrorAndKeepsBeingTried) {
    client::StartupSettings o;
    o.socketPort = 1;  // nothing listens there
    client::SetStartupSettings(o);
    client::Config_Server::Inst->ServerUrl = "ws://127.0.0.1:1/";
    uint64_t seq = engine::log::NextSeq();
    conn_->Connect();
    ASSERT_TRUE(StepUntil([&] { return State() == DEDORSocketState::Error; }));
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Error, "Socket Error", seq));
    EXPECT_TRUE(engine::log::Contains("[RIZICustomError ", seq));
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(opened_, 0);
    auto errors = [&] {
        int n = 0;
        for (const auto& l : engine::log::Since(seq)) n += l.text == "Socket Error";
        return n;
    };
    ASSERT_TRUE(StepUntil([&] { return errors() >= 2; }));  // the client's own back-off
    EXPECT_EQ(conn_->managersBuilt(), 1);
    // Each further attempt of the outage is the reconnection's chatter: kept, off the terminal.
    int shown = 0, chatter = 0;
    for (const auto& l : engine::log::Since(seq)) {
        if (l.text != "Socket Error") continue;
        shown += l.level == engine::log::Level::Error;
        chatter += l.level == engine::log::Level::Debug;
    }
    EXPECT_EQ(shown, 1);
    EXPECT_GE(chatter, 1);
    EXPECT_FALSE(engine::log::ShownOnConsole(engine::log::Level::Debug));
}

TEST_F(Connection, ForceSocketCloseDisconnects) {
    ConnectAndWait();
    conn_->ForceSocketClose();
    EXPECT_EQ(State(), DEDORSocketState::Disconnect);
    ASSERT_TRUE(server_.WaitCount("disconnect", 1, 5));
}

}  // namespace
