/*
 * Drives the update, migration, maintenance, loading and alert popups by hand, with the network
 * reported as unreachable so that no configuration arrives to open one by itself. Each test writes
 * the configuration fields it needs, calls a popup through its Inst, steps frames for the slides
 * and reads the nodes back by name, where a scale of 0 means hidden and 1 shown. Links show up in
 * the platform state's list of opened addresses, connections in the count of managers built, and
 * sent messages in the log. The later fixture adds named screens and a message sender, because
 * closing maintenance depends on which screen is loaded.
 */
#include <gtest/gtest.h>

#include "client/core/alert_popup.h"
#include "client/core/app_migration_popup.h"
#include "client/core/config_server.h"
#include "client/core/gs.h"
#include "client/core/ludo_loading.h"
#include "client/core/maintenance_mode.h"
#include "client/core/version_update.h"
#include "client/net/dedor_socket_connection.h"
#include "client/net/messages/decode.h"
#include "client/net/socket_event_manager.h"
#include "client/net/socket_event_receiver.h"
#include "engine/node.h"
#include "startup_fixture.h"

using client::Config_Server;
using client::VersionUpdate;

namespace {

// The start-up screen with the configuration held back (no network), so the popups are driven
// by hand.
class UpdateScreens : public StartupTest {
  protected:
    // The order matters: the base set-up clears the platform state, so the reachability answer
    // goes in after it, and before Launch loads the screen that may ask. The version is set last,
    // since Config_Server::Inst has to exist first. 1.5 is the installed version that the force
    // versions in the tests are compared with.
    void SetUp() override {
        StartupTest::SetUp();
        client::platform::CurrentState().reachable = [] { return false; };
        Launch();
        Step(2);
        Config_Server::Inst->VersionName = "1.5";
        Config_Server::Inst->Version = 1.5f;
    }
    engine::Node* N(const char* name) { return world_->FindNode(name); }
    client::ServerConfig& Cfg() { return Config_Server::Inst->_serverConfig; }
    const std::vector<std::string>& Opened() { return client::platform::CurrentState().openedUrls; }
};

TEST_F(UpdateScreens, OptionalUpdateOffersNotNow) {
    // 1.4 is below the installed 1.5 and the flag is off, so nothing forces the update. The 15
    // frames are a quarter of a second, enough for the popup to finish sliding in.
    VersionUpdate::Inst->OpenVersionUpdate(false, std::string("1.4"));
    Step(15);
    EXPECT_EQ(N("VersionUpdate")->scale.x, 1);
    EXPECT_EQ(N("Btn_NotNow")->scale.x, 1);
    EXPECT_FLOAT_EQ(N("Btn_Ok")->position.x, 100);
    EXPECT_FLOAT_EQ(N("Btn_Ok")->position.y, -180);
    EXPECT_FLOAT_EQ(N("Bg_VersionUpdate")->position.y, VersionUpdate::kOpenY);

    // An equal force version leaves it optional too.
    VersionUpdate::Inst->OpenVersionUpdate(false, std::string("1.5"));
    EXPECT_EQ(N("Btn_NotNow")->scale.x, 1);
}

// Either cause is enough to force the update: 1.6 is above 1.5, and the flag forces it even with
// the older 1.0. 1.10 counts as newer because the parts are compared as whole numbers, 10 against
// 5; read as a decimal, it would be 1.1 and below 1.5.
TEST_F(UpdateScreens, ForcedUpdateHidesNotNow) {
    for (auto [flag, version] :
         {std::pair{false, "1.6"}, std::pair{true, "1.0"}, std::pair{false, "1.10"}}) {
        VersionUpdate::Inst->OpenVersionUpdate(flag, std::string(version));
        EXPECT_EQ(N("Btn_NotNow")->scale.x, 0) << version;
        EXPECT_FLOAT_EQ(N("Btn_Ok")->position.x, 0) << version;
    }
}

// The comparison minds the case: "Web" falls through to the store link and only "web" takes the
// web one.
TEST_F(UpdateScreens, OkOpensTheStoreLinkUnlessExactlyWeb) {
    Cfg().playStore_WebRedirectLink = "http://x/web";
    Cfg().playstore_StoreRedirectLink = "http://x/store";
    const std::pair<const char*, const char*> cases[] = {
        {"Web", "http://x/store"}, {"web", "http://x/web"}, {"store", "http://x/store"}};
    for (auto [from, link] : cases) {
        Cfg().playStore_VersionFrom = from;
        VersionUpdate::Inst->OpenVersionUpdate(false, std::string("1.0"));
        VersionUpdate::Inst->OnClickBtn("ok");
        // Stops the test here if nothing was opened, since back() on an empty list is undefined.
        ASSERT_FALSE(Opened().empty());
        EXPECT_EQ(Opened().back(), link) << from;
    }
    EXPECT_EQ(N("appDownloadText")->scale.x, 1);
    EXPECT_EQ(N("Btn_Ok")->scale.x, 0);
    EXPECT_EQ(N("Btn_NotNow")->scale.x, 0);
    Step(30);
    EXPECT_EQ(N("VersionUpdate")->scale.x, 1);  // the popup stays
    // OK leaves the player on the popup without connecting; the connection is built by "notnow".
    EXPECT_EQ(client::DEDORSocketConnection::instance->managersBuilt(), 0);
}

TEST_F(UpdateScreens, OkWithInAppUpdateCallsThePlugin) {
    Cfg().playStore_InAppUpdate = true;
    Cfg().IN_APP_UPDATE_BUNDLE_NAME = "com.x";
    client::GS::Inst->playStoreDownloadLink = "http://x/apk";
    // Taken before the click, so that only lines logged from here on can match.
    uint64_t seq = engine::log::NextSeq();
    VersionUpdate::Inst->OnClickBtn("ok");
    EXPECT_TRUE(
        engine::log::Contains("AppUpdateManager.enqueueDownload : http://x/apk com.x", seq));
    EXPECT_EQ(Opened().back(), "http://x/apk");
}

TEST_F(UpdateScreens, NotNowSlidesOutAndConnects) {
    VersionUpdate::Inst->OpenVersionUpdate(false, std::string("1.0"));
    Step(15);
    VersionUpdate::Inst->OnClickBtn("notnow");
    // The connection is built within the click itself, not when the slide ends: 6 frames (0.1 s)
    // later the popup is still shown, and after 16 it is gone.
    EXPECT_EQ(client::DEDORSocketConnection::instance->managersBuilt(), 1);
    Step(6);
    EXPECT_EQ(N("VersionUpdate")->scale.x, 1);  // still sliding
    Step(10);
    EXPECT_EQ(N("VersionUpdate")->scale.x, 0);
    EXPECT_FLOAT_EQ(N("Bg_VersionUpdate")->position.y, VersionUpdate::kClosedY);
    // Unknown and empty button names do nothing, so the count stays at 1.
    VersionUpdate::Inst->OnClickBtn("other");
    VersionUpdate::Inst->OnClickBtn("");
    EXPECT_EQ(client::DEDORSocketConnection::instance->managersBuilt(), 1);
}

// The migration popup has its own source and link fields, and it swaps its button for a text in
// the same call that opens the link.
TEST_F(UpdateScreens, MigrationUpdate) {
    Cfg().PlayStore_AppMigration_VersionFrom = "web";
    Cfg().PlayStore_AppMigration_WebRedirectLink = "http://x/m-web";
    client::AppMigrationPopup::Inst->openPopup();
    client::AppMigrationPopup::Inst->OnClickMigrationUpdate();
    EXPECT_EQ(Opened().back(), "http://x/m-web");
    EXPECT_EQ(N("updateButton")->scale.x, 0);
    EXPECT_EQ(N("updateText")->scale.x, 1);
}

class Maintenance : public UpdateScreens {
  protected:
    void SetUp() override {
        UpdateScreens::SetUp();
        // Empty screens are enough here, as the tests look only at the name of the loaded screen.
        world_->RegisterScreen("LudoPlay", [](engine::Node&) {});
        world_->RegisterScreen("Dashboard", [](engine::Node&) {});
        client::CreateSocketEventManager(*world_);
        client::GS::Inst->userinfo.ID = "u1";
    }
    // Counts the leave messages by their log lines. The match is on compact JSON, so a space after
    // the colon in the logged text would make it count none.
    int LtSent(uint64_t since) {
        int n = 0;
        for (const auto& l : engine::log::Since(since))
            if (l.text.find("Send : ") != std::string::npos &&
                l.text.find("\"en\":\"LT\"") != std::string::npos)
                ++n;
        return n;
    }
};

TEST_F(Maintenance, ClosingOnTheTableGoesToTheDashboardAndSendsOneLeave) {
    world_->LoadScreenNow("LudoPlay");
    uint64_t seq = engine::log::NextSeq();
    // The leave waits for the slide out: none after 6 frames, one by frame 16 together with the
    // change of screen. The further 60 frames would show a second one.
    client::MaintenanceMode::Inst->receiveMaintenanceModeEvent(false);  // was not even open
    Step(6);
    EXPECT_EQ(LtSent(seq), 0);
    Step(10);
    EXPECT_EQ(world_->screenName(), "Dashboard");
    EXPECT_EQ(LtSent(seq), 1);
    Step(60);
    EXPECT_EQ(LtSent(seq), 1);
    EXPECT_EQ(N("MaintenanceMode")->scale.x, 0);
}

TEST_F(Maintenance, ClosingElsewhereOnlySlidesOut) {
    world_->LoadScreenNow("Dashboard");
    client::MaintenanceMode::Inst->receiveMaintenanceModeEvent(true);
    Step(15);
    EXPECT_EQ(N("MaintenanceMode")->scale.x, 1);
    uint64_t seq = engine::log::NextSeq();
    client::MaintenanceMode::Inst->receiveMaintenanceModeEvent(false);
    Step(20);
    EXPECT_EQ(N("MaintenanceMode")->scale.x, 0);
    EXPECT_FLOAT_EQ(N("Bg_MaintenanceMode")->position.y, client::MaintenanceMode::kClosedY);
    EXPECT_EQ(world_->screenName(), "Dashboard");
    EXPECT_EQ(LtSent(seq), 0);
}

// The flag is read both as the text "TRUE" and as a plain boolean.
TEST_F(Maintenance, TheServersMessageOpensAndClosesTheScreen) {
    world_->LoadScreenNow("Dashboard");
    auto* receiver = client::CreateSocketEventReceiver(*world_);
    receiver->ReceiveData(client::Json::parse(R"({"en":"MAINTENANCE","data":{"flag":"TRUE"}})"));
    Step(15);
    EXPECT_EQ(N("MaintenanceMode")->scale.x, 1);
    receiver->ReceiveData(client::Json::parse(R"({"en":"MAINTENANCE","data":{"flag":false}})"));
    Step(20);
    EXPECT_EQ(N("MaintenanceMode")->scale.x, 0);
}

TEST_F(UpdateScreens, LoadingOverlayAndAlert) {
    auto* loading = client::LudoLoading::Inst;
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->IsOpen());
    loading->OpenLoadingScreen("One");
    loading->OpenLoadingScreen("Two");
    EXPECT_TRUE(loading->IsOpen());
    EXPECT_EQ(loading->text->text, "Two");
    // Read before stepping: the image turns by -5 a frame, so three frames make -15.
    float before = loading->LoaderImage->rotation.z;
    Step(3);
    EXPECT_FLOAT_EQ(loading->LoaderImage->rotation.z, before - 15);
    loading->CloseLoadingScreen();
    EXPECT_FALSE(loading->IsOpen());

    // Opened again to show that an arriving alert closes the loading overlay.
    loading->OpenLoadingScreen("Wait");
    // The text as the door reads it from a power roll's refusal.
    client::AlertPopUP::Inst->OnReceiveAlertMessage(
        *client::messages::DecodePowerEmpty(
             client::Json::parse(R"({"si": 0, "msg": "\"No power\""})"))
             .msg);
    EXPECT_FALSE(loading->IsOpen());
    EXPECT_EQ(N("AlertPopUP")->scale.x, 1);
    EXPECT_EQ(client::AlertPopUP::Inst->msgText->text, "No power");  // the quotes trimmed
    client::AlertPopUP::Inst->OnClickOkayButton();
    EXPECT_EQ(N("AlertPopUP")->scale.x, 0);

    // What a sign-in reply has to tell (a table a server stop ended) shows in the alert.
    auto* receiver = client::CreateSocketEventReceiver(*world_);
    receiver->ReceiveData(client::Json::parse(
        R"({"en":"SP","data":{"tbid":"","_id":"u-1","ult":"guest","un":"A","pp":"","coins":10,)"
        R"("notice":"The game server restarted during your game, so the table ended."}})"));
    EXPECT_EQ(N("AlertPopUP")->scale.x, 1);
    EXPECT_EQ(client::AlertPopUP::Inst->msgText->text,
              "The game server restarted during your game, so the table ended.");
}

// The overlays and shared objects do not belong to the start-up screen, so loading another one
// must leave their Inst pointers set.
TEST_F(UpdateScreens, OverlaySurvivesScreenChanges) {
    world_->RegisterScreen("Other", [](engine::Node&) {});
    world_->LoadScreenNow("Other");
    Step();
    EXPECT_NE(client::LudoLoading::Inst, nullptr);
    EXPECT_NE(N("MaintenanceMode"), nullptr);
    EXPECT_NE(Config_Server::Inst, nullptr);
    EXPECT_NE(client::GS::Inst, nullptr);
}

}  // namespace
