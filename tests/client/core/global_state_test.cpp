/*
 * Checks the client's global state object and the helpers around it: seat and game type rules, the
 * clock, the built-in JSON defaults, the Android bridge and the automation snapshot. Each fixture
 * test gets its own preferences database and world, so stored keys start empty. The settings must
 * be current before CreateGlobalState is called, because creation writes start values into them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "client/core/automation_state.h"
#include "client/core/gs.h"
#include "client/core/k.h"
#include "client/core/platform_calls.h"
#include "client/core/startup_settings.h"
#include "client/net/dedor_socket_connection.h"
#include "engine/settings.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace {

class GlobalState : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs apart. Removing the folder first
        // clears what a broken run may have left, which would spoil the checks on a fresh install.
        dir_ = std::filesystem::temp_directory_path() /
               ("gs_test_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        settings_ = std::make_unique<engine::Settings>((dir_ / "prefs.db").string());
        engine::Settings::SetCurrent(settings_.get());
    }
    void TearDown() override {
        // The world goes first, while the settings its components may use still exist. The current
        // pointer is cleared before the object it points to is destroyed, and the folder goes
        // last, once the database is closed.
        world_.reset();
        engine::Settings::SetCurrent(nullptr);
        settings_.reset();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    std::unique_ptr<engine::Settings> settings_;
    std::unique_ptr<engine::World> world_ = std::make_unique<engine::World>();
};

TEST_F(GlobalState, CreationSetsStartValuesAndStoredKeys) {
    // Stored before creation to show that start values fill only missing keys: CO_Code is added,
    // while this one keeps its value.
    settings_->SetString("CoupenCode", "KEEP");
    client::GS* gs = client::CreateGlobalState(*world_);
    ASSERT_EQ(client::GS::Inst, gs);
    EXPECT_EQ(client::CreateGlobalState(*world_), gs);  // one instance
    EXPECT_EQ(gs->userinfo.Player_Seat, -1);
    EXPECT_EQ(gs->PartnerIndex(), -1);
    EXPECT_EQ(gs->gameType, client::GS::GameType::ONLINE);
    EXPECT_TRUE(gs->PONG_TIMEINTERVAL.empty());
    EXPECT_EQ(gs->toastText, "Text copied to clipboard");
    EXPECT_FALSE(gs->DEVICE_ID.empty());
    // A fresh install stores "KILL" false, so the first sign-up says "isKill" false.
    EXPECT_EQ(settings_->GetString("KILL"), "false");
    EXPECT_TRUE(settings_->HasKey("CO_Code"));
    EXPECT_EQ(settings_->GetString("CoupenCode"), "KEEP");
    // Survives a screen change.
    world_->RegisterScreen("Other", [](engine::Node&) {});
    world_->LoadScreenNow("Other");
    world_->Step(1.0 / 60);
    // The same pointer after the screen change means that the object was kept, not built again.
    EXPECT_EQ(client::GS::Inst, gs);
}

TEST_F(GlobalState, PartnerIndexIsTheOppositeSeat) {
    client::GS* gs = client::CreateGlobalState(*world_);
    // Partners sit two seats apart, so 0 pairs with 2 and 1 with 3. Seats outside 0 to 3,
    // including the -1 of a player not yet seated, give -1.
    const std::pair<int, int> cases[] = {{0, 2}, {2, 0}, {1, 3}, {3, 1}, {4, -1}, {-1, -1}};
    for (auto [seat, partner] : cases) {
        gs->userinfo.Player_Seat = seat;
        EXPECT_EQ(gs->PartnerIndex(), partner) << seat;
    }
}

TEST(GameType, WireNames) {
    using GT = client::GS::GameType;
    // Going to the wire name and back must give the same type, which also proves that the three
    // names differ.
    for (GT t : {GT::ONLINE, GT::DICELESS, GT::PLAYWITHFRIENDS})
        EXPECT_EQ(client::GS::GameTypeFromWireName(client::GS::GameTypeWireName(t)), t);
    EXPECT_STREQ(client::GS::GameTypeWireName(GT::DICELESS), "diceLess");
    EXPECT_FALSE(client::GS::GameTypeFromWireName("Normal"));
}

TEST(K, TimeIsWholeUnixSeconds) {
    auto now = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    // One second of slack, as the clock may tick over between the two readings.
    EXPECT_LE(std::abs(client::K::Time() - now), 1);
    // parse() throws on malformed text, so these lines also prove that the built-in defaults are
    // valid JSON.
    auto ad = nlohmann::json::parse(client::K::RemoteConfig::Defaults::ad_config);
    EXPECT_EQ(ad["int_firstAdTime"], "15");
    EXPECT_TRUE(ad["intIds"].contains("gameComplete"));
    auto shop = nlohmann::json::parse(client::K::RemoteConfig::Defaults::shop_coin_config);
    EXPECT_EQ(shop[1]["price"], "ludo_coinpack_1");
}

}  // namespace

namespace {

TEST_F(GlobalState, DeepLinkTextAndToastGoThroughTheAndroidBridge) {
    client::platform::RegisterPluginStandIns();
    client::StartupSettings o;
    o.link = "http://127.0.0.1:3000/ludo/join?code=AB12C";
    client::SetStartupSettings(o);
    client::GS* gs = client::CreateGlobalState(*world_);
    EXPECT_EQ(gs->GetDeepLinkData(), o.link);
    // Put back at once, since the settings are process-wide and the link would otherwise reach
    // later tests.
    client::SetStartupSettings(client::StartupSettings{});

    gs->onShowToastClicked();
    // The toast is looked for only after a frame has run.
    world_->Step(1.0 / 60);
    engine::Node* toast = world_->FindNode("ToastText");
    ASSERT_NE(toast, nullptr) << "no toast shown";
    EXPECT_EQ(toast->GetComponent<engine::Text>()->text, "Text copied to clipboard");
}

}  // namespace

namespace {

TEST_F(GlobalState, AutomationStateUsesTheMemberNames) {
    client::CreateGlobalState(*world_);
    client::CreateSocketConnection(*world_);
    world_->RegisterScreen("SplashScreen", [](engine::Node&) {});
    world_->LoadScreenNow("SplashScreen");
    // The values are set by position, so the third one, 30, is the one expected under "fourPayers"
    // below.
    client::GS::Inst->gameinfo.bootInfo.push_back({10, 20, 30, "boot10"});
    client::AddAutomationStateSection("extra", [] { return client::Json{{"k", 1}}; });
    // A section whose function returns a null Json is left out of the snapshot, rather than
    // written as null.
    client::AddAutomationStateSection("absent", [] { return client::Json(); });
    client::Json s = client::AutomationState();
    EXPECT_EQ(s["screen"], "SplashScreen");
    EXPECT_EQ(s["socketState"], "None");
    EXPECT_EQ(s["GS"]["userinfo"]["Player_Seat"], -1);
    EXPECT_EQ(s["GS"]["gameType"], "ONLINE");
    EXPECT_EQ(s["GS"]["gameinfo"]["bootInfo"][0]["fourPayers"], 30);
    EXPECT_EQ(s["GS"]["toastText"], "Text copied to clipboard");
    EXPECT_EQ(s["extra"]["k"], 1);
    EXPECT_FALSE(s.contains("absent"));
    // Registering nullptr under a name removes that section, so the name is missing from the next
    // snapshot.
    client::AddAutomationStateSection("extra", nullptr);
    EXPECT_FALSE(client::AutomationState().contains("extra"));
}

}  // namespace
