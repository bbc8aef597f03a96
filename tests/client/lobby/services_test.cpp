// Deep-link referral data, the link that opened the app reaching the lobby, notification
// channels, and the spinning decoration.

#include "client/services/branch_configuration.h"
#include "client/services/notification_channels.h"
#include "client/services/rotate.h"
#include "lobby_fixture.h"

namespace {

using namespace client;
using json = nlohmann::ordered_json;

TEST_F(LobbyTest, BranchCallbackKeepsTheReferralFields) {
    BranchConfiguration branch;
    GS& gs = *GS::Inst;
    branch.CallbackWithBranchUniversalObject({{"type", "private"}, {"randomNo", "AB12C"}}, {}, "");
    EXPECT_EQ(gs.RefferalType, "private");
    EXPECT_EQ(gs.RefferalCode, "AB12C");
    // An error changes nothing.
    branch.CallbackWithBranchUniversalObject({{"type", "x"}, {"randomNo", "y"}}, {}, "no network");
    EXPECT_EQ(gs.RefferalType, "private");
    // Entries without "randomNo": the type read before the failure stays, the code keeps its value.
    branch.CallbackWithBranchUniversalObject({{"type", "refer"}}, {}, "");
    EXPECT_EQ(gs.RefferalType, "refer");
    EXPECT_EQ(gs.RefferalCode, "AB12C");
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Error, "Branch", since_));
    // A launch without a link: both empty. Numbers come as their text.
    branch.CallbackWithBranchUniversalObject({{"type", 7}, {"randomNo", 42}}, {}, "");
    EXPECT_EQ(gs.RefferalCode, "42");
    branch.CallbackWithBranchUniversalObject(json::object(), {}, "");
    EXPECT_EQ(gs.RefferalType, "");
    EXPECT_EQ(gs.RefferalCode, "");

    // The desktop service reads the --link address.
    EXPECT_EQ(
        BranchConfiguration::DesktopLinkMetadata("http://h/ludo/join?code=QX7K2&type=private"),
        (json{{"code", "QX7K2"}, {"type", "private"}, {"randomNo", "QX7K2"}}));
    EXPECT_TRUE(BranchConfiguration::DesktopLinkMetadata("").empty());
}

TEST_F(LobbyTest, TheLinkThatOpenedTheAppFillsTheJoinPopupOnceARun) {
    StartupSettings o;
    o.link = "http://127.0.0.1:3000/ludo/join?code=QX7K2&type=private";
    SetStartupSettings(o);
    DashBoardController::deepLinkHandled = false;
    LoadLobby();
    auto* friends = PlayWithFriendsController::Inst;
    EXPECT_EQ(friends->joinCodeInput->text, "QX7K2");
    EXPECT_EQ(friends->JoinPopup->scale, engine::Vec3::One());
    // Back in the lobby later (after a game): the popup stays closed.
    LoadLobby();
    EXPECT_EQ(PlayWithFriendsController::Inst->JoinPopup->scale, engine::Vec3::Zero());
    EXPECT_EQ(PlayWithFriendsController::Inst->joinCodeInput->text, "");
}

TEST_F(LobbyTest, StartUpScreenCreatesTheChannelsAndReadsTheLink) {
    StartupSettings o;
    o.link = "http://h/ludo/join?code=ZZ9&type=private";
    SetStartupSettings(o);
    world.RegisterScreen("SplashScreen", [](engine::Node&) {});
    world.LoadScreenNow("SplashScreen");
    Steps(2);
    EXPECT_TRUE(engine::log::Contains("Notification channels created : Quillex, Ludo", since_));
    EXPECT_EQ(GS::Inst->RefferalType, "private");
    EXPECT_EQ(GS::Inst->RefferalCode, "ZZ9");
}

TEST_F(LobbyTest, RotateSpinsAboutTheVerticalAxisWithGameTime) {
    engine::Node* n = world.screenRoot().AddChild("Spinner");
    n->rotation = {10, 5, 30};
    n->AddComponent<Rotate>();
    Steps(1, 0);  // starts: keeps the angles
    Steps(30, 0.05);
    EXPECT_NEAR(n->rotation.y, 5 + 150, 1e-3);
    EXPECT_EQ(n->rotation.x, 10);
    EXPECT_EQ(n->rotation.z, 30);
    world.clock().timeScale = 0;  // game time stopped: no spin
    Steps(10, 0.05);
    EXPECT_NEAR(n->rotation.y, 155, 1e-3);
}

}  // namespace
