// The lobby: texts, buttons and their requests, the entry-fee list, the deep-link text.

#include "client/lobby/deep_link_text.h"
#include "client/net/messages/decode.h"
#include "client/services/web.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "lobby_fixture.h"

namespace {

using namespace client;
using json = nlohmann::ordered_json;

// The fee list as the door decodes it.
client::messages::BootList Levels(const json& data) {
    return client::messages::DecodeBootList(data);
}

// Builds a fee list message from triples of fee, two-player win and four-player win. Boot({{10,
// 20, 30}}, "a") gives one level with _id "a0", boot 10, twoPlayers "20" as text and fourPayers
// 30. The ids count up from 0, so a test can tell by the prefix which list a level came from.
json Boot(std::initializer_list<std::array<int, 3>> levels, const std::string& prefix) {
    json list = json::array();
    int i = 0;
    for (auto [boot, two, four] : levels)
        list.push_back({{"_id", prefix + std::to_string(i++)},
                        {"boot", boot},
                        {"twoPlayers", std::to_string(two)},  // numbers may come as texts
                        {"fourPayers", four}});
    // The JSON library turns a braced list of pairs that start with a string into an object, so
    // this is an object with the one key boot_amount.
    return {{"boot_amount", list}};
}

// Whole amounts show no decimals, fractions keep theirs, and seven digits are written out without
// an exponent.
TEST_F(LobbyTest, ShowsCoinsInGeneralFormAndTheName) {
    EXPECT_EQ(Text(At("Canvas/userChips")), "1500");
    EXPECT_EQ(Text(At("Canvas/userName")), "Asha");
    EXPECT_EQ(ChipsText(12.5), "12.5");
    EXPECT_EQ(ChipsText(1234567), "1234567");

    // A coin update reaches the lobby's text only through updateChips ("UC").
    GS::Inst->userinfo.Chips = 20.25;
    // The stored amount has changed, but the text still has the value from before.
    EXPECT_EQ(Text(At("Canvas/userChips")), "1500");
    Receive("UC", {{"coins", "1750.5"}});
    EXPECT_EQ(Text(At("Canvas/userChips")), "1750.5");
}

TEST_F(LobbyTest, ButtonsSetTheGameTypeAndSendTheirRequests) {
    // Starts from a type that neither button sets, so the checks below cannot pass on a value left
    // over.
    GS::Inst->gameType = GS::GameType::DICELESS;
    ASSERT_TRUE(Tap("Canvas/OnlineMulitPlayer"));
    EXPECT_EQ(GS::Inst->gameType, GS::GameType::ONLINE);
    ASSERT_TRUE(Tap("Canvas/PlayWithFriends"));
    EXPECT_EQ(GS::Inst->gameType, GS::GameType::PLAYWITHFRIENDS);
    ASSERT_TRUE(Tap("Canvas/ReferEarn"));
    ASSERT_TRUE(Tap("Canvas/PowerShop"));
    ASSERT_TRUE(Tap("Canvas/Setting"));
    // Five taps make four requests: both play buttons ask for the fee list, and the settings
    // button sends nothing.
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          R"({"en":"GETBOOT","data":{"_id":"u1"}})",
                          R"({"en":"GETBOOT","data":{"_id":"u1"}})",
                          R"({"en":"GRC","data":{"_id":"u1"}})",
                          R"({"en":"INAPPPOWERLIST","data":{"_id":"u1"}})",
                      }));
    // Sent() returns only what was sent since its last call, so an empty list here means that the
    // unknown name sent nothing.
    DashBoardController::Inst->OnClickButtons("NoSuchButton");
    EXPECT_TRUE(Sent().empty());

    // The avatar asks for the profile data and the account's totals, and opens the profile popup
    // with the current name.
    GS::Inst->userinfo.Name = "Asha K";
    // The name was changed after the lobby had loaded, so the popup has to read it when it opens.
    ASSERT_TRUE(Tap("Canvas/Profile"));
    EXPECT_EQ(Sent(), (std::vector<std::string>{R"({"en":"MP","data":{"_id":"u1"}})",
                                                R"({"en":"STATS","data":{}})"}));
    EXPECT_EQ(Text(At("Canvas/ProfileController/popup/uNameText")), "Asha K");
    Steps(30);
    EXPECT_EQ(At("Canvas/ProfileController/popup")->scale, engine::Vec3::One());
}

// The second list must take the place of the first, not be added to it: 3 levels remain, not 6,
// and they carry the "b" ids. Its first level is the one selected, so the texts show 500, 950 and
// 1500, and bootValue, the amount to be sent, is the same 500.
TEST_F(LobbyTest, EachFeeListReplacesTheLastAndTheFeeShownIsTheFeeSent) {
    DashBoardController::Inst->OnReceiveGetBoot(
        Levels(Boot({{10, 20, 30}, {50, 95, 150}, {100, 190, 300}}, "a")));
    // Closed again so the second list opens it anew.
    PlayOnlineCotroller::Inst->CloseScreen();
    Steps(30);
    DashBoardController::Inst->OnReceiveGetBoot(
        Levels(Boot({{500, 950, 1500}, {1000, 1900, 3000}, {2000, 3800, 6000}}, "b")));
    ASSERT_EQ(GS::Inst->gameinfo.bootInfo.size(), 3u);
    EXPECT_EQ(GS::Inst->gameinfo.bootInfo[0].bootID, "b0");
    // Sent as the text "1900" and stored as a number.
    EXPECT_EQ(GS::Inst->gameinfo.bootInfo[1].twoPlayers, 1900);
    EXPECT_EQ(Text(At("Canvas/PlayOnlineCotroller/popup/entryAmountText")), "500");
    EXPECT_EQ(Text(At("Canvas/PlayOnlineCotroller/popup/twoWinText")), "win \n950");
    EXPECT_EQ(Text(At("Canvas/PlayOnlineCotroller/popup/fourPlayerText")), "win \n1500");
    EXPECT_EQ(PlayOnlineCotroller::Inst->bootValue, 500);
    Steps(30);
    EXPECT_EQ(At("Canvas/PlayOnlineCotroller/bg")->scale, engine::Vec3::One());
    EXPECT_EQ(At("Canvas/PlayOnlineCotroller/popup")->scale, engine::Vec3::One());
    EXPECT_EQ(At("Canvas/PlayWithFriendsController/popup")->scale, engine::Vec3::Zero());
}

// The same message opens a different screen depending on the game type at the time it arrives:
// under DICELESS the friends popup grows and the online one stays at zero.
TEST_F(LobbyTest, FeeListUnderDicelessOpensTheFriendsScreen) {
    GS::Inst->gameType = GS::GameType::DICELESS;
    Receive("GETBOOT", Boot({{10, 20, 30}}, "a"));
    Steps(30);
    EXPECT_EQ(At("Canvas/PlayWithFriendsController/popup")->scale, engine::Vec3::One());
    EXPECT_EQ(At("Canvas/PlayOnlineCotroller/popup")->scale, engine::Vec3::Zero());
    EXPECT_EQ(Text(At("Canvas/PlayWithFriendsController/popup/entryAmountText")), "10");
}

// A list is taken whole or not at all. The new one has a good level, a0, ahead of the one whose
// fee is "ten", and still neither is stored: the old level with its fee of 50 stays.
TEST_F(LobbyTest, ABadLevelChangesNothingAndOpensNothing) {
    DashBoardController::Inst->OnReceiveGetBoot(Levels(Boot({{50, 95, 150}}, "old")));
    PlayOnlineCotroller::Inst->CloseScreen();
    Steps(30);
    json data = Boot({{10, 20, 30}}, "a");
    data["boot_amount"].push_back(
        {{"_id", "x"}, {"boot", "ten"}, {"twoPlayers", 1}, {"fourPayers", 1}});
    // Sent in as a message, not handed to the controller as in the first line, because the refusal
    // happens while decoding.
    Receive("GETBOOT", data);  // refused at the door: its level does not read
    ASSERT_EQ(GS::Inst->gameinfo.bootInfo.size(), 1u);
    EXPECT_EQ(GS::Inst->gameinfo.bootInfo[0].bootID, "old0");
    EXPECT_EQ(PlayOnlineCotroller::Inst->bootValue, 50);
    Steps(30);
    EXPECT_EQ(At("Canvas/PlayOnlineCotroller/popup")->scale, engine::Vec3::Zero());
    // The refusal leaves an error in the log that names the message.
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Error, "GETBOOT", since_));
}

// The tap only asks for the code; the popup opens when the answer brings one. Sharing is checked
// through the clipboard, whose text has to contain the code.
TEST_F(LobbyTest, ReferAndEarnShowsTheServersCodeAndSharesIt) {
    ASSERT_TRUE(Tap("Canvas/ReferEarn"));
    EXPECT_EQ(Sent(), std::vector<std::string>{R"({"en":"GRC","data":{"_id":"u1"}})"});
    Receive("GRC",
            {{"code", "AB12CD34"}, {"link", "http://127.0.0.1:3000/ludo/refer?code=AB12CD34"}});
    Steps(30);
    EXPECT_EQ(At("Canvas/referEarnPopup")->scale, engine::Vec3::One());
    EXPECT_EQ(Text(At("Canvas/referEarnPopup/referCodeText")), "AB12CD34");
    ASSERT_TRUE(Tap("Canvas/referEarnPopup/ShareReferCode"));
    EXPECT_NE(engine::platform::GetClipboardText().find("AB12CD34"), std::string::npos);
    ASSERT_TRUE(Tap("Canvas/referEarnPopup/CloseReferEarn"));
    Steps(30);
    EXPECT_EQ(At("Canvas/referEarnPopup")->scale, engine::Vec3::Zero());
    // An answer without a code opens nothing.
    Receive("GRC", {{"code", ""}, {"link", ""}});
    Steps(30);
    EXPECT_EQ(At("Canvas/referEarnPopup")->scale, engine::Vec3::Zero());
}

TEST_F(LobbyTest, SettingsToggleTheStoredSoundAndVibration) {
    auto* prefs = engine::Settings::Current();
    ASSERT_NE(prefs, nullptr);
    // Stored before the popup opens, with the two values opposite, so that each label must come
    // from its own setting.
    prefs->SetInt("SOUND", 1);
    prefs->SetInt("VIBRATE", 0);
    ASSERT_TRUE(Tap("Canvas/Setting"));
    Steps(30);
    EXPECT_EQ(At("Canvas/settingsPopup")->scale, engine::Vec3::One());
    EXPECT_EQ(Text(At("Canvas/settingsPopup/SettingSound/Label")), "ON");
    EXPECT_EQ(Text(At("Canvas/settingsPopup/SettingVibration/Label")), "OFF");
    ASSERT_TRUE(Tap("Canvas/settingsPopup/SettingSound"));
    ASSERT_TRUE(Tap("Canvas/settingsPopup/SettingVibration"));
    // The default of -1 keeps a missing key from passing as off or on.
    EXPECT_EQ(prefs->GetInt("SOUND", -1), 0);
    EXPECT_EQ(prefs->GetInt("VIBRATE", -1), 1);
    EXPECT_EQ(Text(At("Canvas/settingsPopup/SettingSound/Label")), "OFF");
    EXPECT_EQ(Text(At("Canvas/settingsPopup/SettingVibration/Label")), "ON");
    // Off does not look like on.
    auto art = [this](const char* path) { return At(path)->GetComponent<engine::Image>()->sprite; };
    EXPECT_EQ(art("Canvas/settingsPopup/SettingSound"), "lobby_btn_dark");
    EXPECT_EQ(art("Canvas/settingsPopup/SettingVibration"), "lobby_btn_green");
    ASSERT_TRUE(Tap("Canvas/settingsPopup/CloseSetting"));
    Steps(30);
    EXPECT_EQ(At("Canvas/settingsPopup")->scale, engine::Vec3::Zero());
    // Both switches live in the stored settings alone; the server is told nothing.
    EXPECT_TRUE(Sent().empty());
}

// The two values are found by position, not by name. The code is taken after the "?", so without
// one it is empty. The type is the value in the part after the first "&", whatever its key: in the
// third case that part is "code=AB12C", which makes the type "AB12C". A value ends at the next
// "=", so "AB=CD" gives "AB".
TEST(DeepLinkText, ParsesCodeAndType) {
    struct Case {
        const char* text;
        const char* code;
        const char* type;
    } cases[] = {
        {"https://ludo.example/join?code=AB12C&type=private", "AB12C", "private"},
        {"https://ludo.example/join?code=AB12C", "AB12C", ""},               // no "&"
        {"https://ludo.example/join&code=AB12C&type=private", "", "AB12C"},  // no "?"
        {"code=AB12C&type=private", "", "private"},                          // no "?", both pairs
        {"https://x/j?code=AB=CD&type=pri=vate", "AB", "pri"},               // cut at the first "="
        {"https://x/j?code&type", "", ""},                                   // no "="
        {"", "", ""},
    };
    for (const Case& c : cases) {
        DeepLinkParts p = ParseDeepLinkText(c.text);
        EXPECT_EQ(p.code, c.code) << c.text;
        EXPECT_EQ(p.type, c.type) << c.text;
    }
}

// Offline the profile's Google link cannot work: its button says why instead of doing nothing.
TEST_F(LobbyTest, OfflineTheGoogleLinkIsOffWithItsReason) {
    // First the online state, as a baseline: the button works and no reason node exists.
    const char* button = "Canvas/ProfileController/popup/GoogleLogin";
    EXPECT_TRUE(world.FindPath(button)->GetComponent<engine::Button>()->interactable);
    EXPECT_EQ(world.FindPath("Canvas/ProfileController/popup/GoogleLoginReason"), nullptr);
    // Set before the lobby is loaded again, because the button and its reason are made to fit the
    // mode during loading.
    client::GS::Inst->offlineMode = true;
    LoadLobby();
    client::ProfileController::Inst->OnClickButton("OpenScreen");
    Steps(30);
    // Tap reports false for a button that cannot be pressed, and the log check below shows that no
    // sign-in was started.
    EXPECT_FALSE(Tap(button));
    EXPECT_EQ(Text(At("Canvas/ProfileController/popup/GoogleLoginReason")),
              "Needs the game server: you are playing offline");
    EXPECT_FALSE(engine::log::Contains("loginWithGoogle", since_));
    client::GS::Inst->offlineMode = false;
}

// The notes of the game (a toast) never cover the lobby's buttons.
TEST_F(LobbyTest, AToastLeavesTheLobbysButtonsInSight) {
    engine::platform::ShowToast("Your advert reward has been added.");
    engine::Node* strip = world.persistentRoot().FindPath("Toast/ToastBackground");
    ASSERT_NE(strip, nullptr);
    const engine::Size toast = strip->GetComponent<engine::Image>()->size;
    const engine::Vec3 at = strip->position;
    int checked = 0;
    for (const auto& child : At("Canvas")->children()) {
        auto* b = child->GetComponent<engine::Button>();
        auto* art = child->GetComponent<engine::Image>();
        // Leaves out what is no visible button: children without a button or an image, hidden ones
        // at scale 0, and art as wide as the canvas.
        if (!b || !art || child->scale.x == 0 || art->size.w >= engine::Canvas::kWidth) continue;
        const engine::Vec3 p = child->position;
        // Positions are centres, so two boxes are clear of each other when twice the distance
        // between centres is at least the sum of their sizes, on either axis. With widths of 100
        // and 300, centres 200 apart just touch (400 against 400), and that still counts as apart.
        const bool apart = std::abs(p.x - at.x) * 2 >= art->size.w + toast.w ||
                           std::abs(p.y - at.y) * 2 >= art->size.h + toast.h;
        EXPECT_TRUE(apart) << child->name() << " under the toast";
        ++checked;
    }
    // Without this the test would pass even if the loop had skipped every child.
    EXPECT_GT(checked, 5);
    EXPECT_NE(At("Canvas/ReferEarn"), nullptr);
}

// The link's code goes into the input and the join popup is at full size at once, with no frames
// stepped. Joining then sends that code along with the user's id.
TEST_F(LobbyTest, DeepLinkFillsTheJoinPopup) {
    DashBoardController::Inst->ManagedDeepLinkData(
        "http://127.0.0.1:3000/ludo/join?code=QX7K2&type=private");
    auto* friends = PlayWithFriendsController::Inst;
    EXPECT_EQ(friends->joinCodeInput->text, "QX7K2");
    EXPECT_EQ(friends->JoinPopup->scale, engine::Vec3::One());
    EXPECT_EQ(friends->JoinPopupBG->scale, engine::Vec3::Zero());  // backdrop unchanged
    // The filled code joins at once.
    ASSERT_TRUE(Tap("Canvas/PlayWithFriendsController/JoinPopup/joinRoom"));
    EXPECT_EQ(Sent(), std::vector<std::string>{
                          R"({"en":"JFPT","data":{"code":"QX7K2","uid":"u1","diceProtocol":2}})"});

    // A link without "?" still opens the popup, with an empty input.
    DashBoardController::Inst->ManagedDeepLinkData("nothing-here");
    // The code from the previous link is cleared, so it cannot be joined by mistake.
    EXPECT_EQ(friends->joinCodeInput->text, "");
}

}  // namespace

namespace {

// Opening waits 6 frames before the panel starts to grow and is done by frame 19, about 0.32 s.
// Closing has no such wait: it is under way after one frame and at zero after 7, about 0.12 s.
TEST_F(LobbyTest, PanelsGrowAfterADelayOnASpringAndShrinkAtOnce) {
    // A bare node is enough, since the animation works on the scale of whatever panel it is given.
    engine::Node* panel = world.screenRoot().AddChild("Panel");
    panel->scale = engine::Vec3::Zero();
    DashBoardController::Inst->OpenPanelWithAnim(panel);
    Steps(6);  // 0.1 s: the delay
    EXPECT_EQ(panel->scale, engine::Vec3::Zero());
    Steps(13);  // 0.3 s in all
    EXPECT_EQ(panel->scale, engine::Vec3::One());
    DashBoardController::Inst->ClosePanelWithAnim(panel);
    Steps(1);
    EXPECT_GT(panel->scale.x, 0.9f);  // an ease-in back starts slowly (and dips above 1)
    Steps(6);
    EXPECT_EQ(panel->scale, engine::Vec3::Zero());
}

// The web services must outlive a change of screen, so the pointer is the same after the lobby
// loads again. A second copy removes its own node and leaves Inst with the first; were the newer
// one to win, pointers already held, such as the one in this test, would be left dangling.
TEST_F(LobbyTest, WebServicesSurviveScreensAndASecondCopyGoes) {
    client::Web* web = client::Web::Inst;
    ASSERT_NE(web, nullptr);
    LoadLobby();
    EXPECT_EQ(client::Web::Inst, web);
    engine::Node* extra = world.persistentRoot().AddChild("Web2");
    extra->AddComponent<client::Web>();
    // The removal is looked for only after a frame has run.
    Steps(1);
    EXPECT_EQ(world.FindNode("Web2"), nullptr);
    EXPECT_EQ(client::Web::Inst, web);
}

}  // namespace
