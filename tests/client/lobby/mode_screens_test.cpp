// Play online and play with friends: game requests, room codes, join, share, server messages.

#include <map>

#include "client/lobby/login_plugin.h"
#include "client/services/clipboard_extension.h"
#include "client/services/share_controller.h"
#include "engine/android_bridge.h"
#include "engine/platform.h"
#include "rules/how_to_play.h"
#include "lobby_fixture.h"

namespace {

using namespace client;

// Drives the lobby's mode screens from both ends: taps or controller calls stand for the player,
// Receive stands for the server, and Sent reads back the requests. Receive acts at once, so its
// effect can be checked without a frame in between; animated popups need Steps first.
class ModeScreens : public LobbyTest {
  protected:
    // The base set-up has to run first, since it creates the global state and the screen
    // controllers used here. The fee level is needed because the play-online screen does not open
    // while bootInfo is empty; 500 is the "boot" that the expected PLAY_GAME texts carry.
    void SetUp() override {
        LobbyTest::SetUp();
        GS::Inst->gameinfo.bootInfo.push_back({50, 95, 150, "l0"});
        PlayOnlineCotroller::Inst->bootValue = 500;
    }
    // The waiting panel is shown and hidden by its scale, so full scale counts as showing.
    bool Connecting() { return At("Canvas/connectingScreen")->scale == engine::Vec3::One(); }
};

TEST_F(ModeScreens, PublicGameRequestsCarrySeatsAndTheFee) {
    PlayOnlineCotroller::Inst->OpenScreen();
    // 30 frames at 1/60 s are 0.5 s, enough for the opening animation to end before a button is
    // tapped.
    Steps(30);
    EXPECT_FALSE(Connecting());
    // Starts from a different game type, so that ONLINE after the tap can only have been written
    // by the tap.
    GS::Inst->gameType = GS::GameType::PLAYWITHFRIENDS;
    ASSERT_TRUE(Tap("Canvas/PlayOnlineCotroller/popup/1vs1"));
    EXPECT_TRUE(Connecting());
    EXPECT_EQ(GS::Inst->gameType, GS::GameType::ONLINE);
    // Refused for its fee: the lobby is usable again under the buy-coins popup.
    Receive("ERROR", {{"msg", "Not enough coins for this table."}});
    EXPECT_FALSE(Connecting());
    ASSERT_TRUE(Tap("Canvas/PlayOnlineCotroller/popup/4Player"));
    // The texts are compared whole, so the order of the members counts as well. A plain game has
    // no "gameType" member at all.
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          R"({"en":"PLAY_GAME","data":{"maxSeat":2,"boot":500,"diceProtocol":2}})",
                          R"({"en":"PLAY_GAME","data":{"maxSeat":4,"boot":500,"diceProtocol":2}})",
                      }));
}

// A game request answered with maintenance, or with "already waiting", leaves no waiting panel.
TEST_F(ModeScreens, AGameRequestThatBringsNoTableClosesTheWaiting) {
    // One way for a waiting to end without a table: the button that starts it, and the server
    // message that answers it.
    struct Case {
        const char* tap;
        const char* en;
        nlohmann::ordered_json data;
    };
    const Case cases[] = {
        {"Canvas/PlayOnlineCotroller/popup/1vs1", "MAINTENANCE", {{"flag", true}}},
        {"Canvas/PlayOnlineCotroller/popup/4Player",
         "WC",
         {{"msg", "You are already waiting for a table. It starts when it is full."}}},
        {"Canvas/PlayWithFriendsController/InvitePopup/createRoom",
         "MAINTENANCE",
         {{"flag", true}}},
    };
    // Both screens are opened together because the cases tap buttons on each of them.
    PlayOnlineCotroller::Inst->OpenScreen();
    PlayWithFriendsController::Inst->OpenScreen();
    Steps(30);
    // Picking the seats opens the invite popup, which holds the createRoom button of the last
    // case.
    ASSERT_TRUE(Tap("Canvas/PlayWithFriendsController/popup/twoPlayer"));
    Steps(30);
    for (const Case& c : cases) {
        ASSERT_TRUE(Tap(c.tap)) << c.tap;
        // Without this check a tap that never showed the panel would pass the test for closing it.
        ASSERT_TRUE(Connecting()) << c.tap;
        Receive(c.en, c.data);
        EXPECT_FALSE(Connecting()) << c.tap << " " << c.en;
        // Lifts the maintenance before the next case, and shows that the end of it does not bring
        // the waiting panel back.
        Receive("MAINTENANCE", {{"flag", false}});
        EXPECT_FALSE(Connecting()) << c.tap;
    }
}

// The rules popup of both mode screens says the game the rules library plays.
TEST_F(ModeScreens, TheRulesPopupShowsTheRulesLibrarysText) {
    for (const char* screen : {"PlayOnlineCotroller", "PlayWithFriendsController"}) {
        engine::Node* rules = world.FindPath(std::string("Canvas/") + screen +
                                             "/PlayingRulesPopup/Rules");
        ASSERT_NE(rules, nullptr) << screen;
        EXPECT_EQ(Text(rules), rules::HowToPlay()) << screen;
    }
}

// The choice is kept by the screen and read when a seat button is tapped: it holds over both the
// 1vs1 and the 4Player request, until a second tap on DiceLess takes it back.
TEST_F(ModeScreens, TheDiceLessChoiceSwitchesBothButtonsAndTogglesBack) {
    auto* c = PlayOnlineCotroller::Inst;
    c->OpenScreen();
    Steps(30);
    EXPECT_EQ(c->diceLessSelected->scale.x, 0);
    EXPECT_EQ(c->diceLessRule->scale.x, 0);
    ASSERT_TRUE(Tap("Canvas/PlayOnlineCotroller/popup/DiceLess"));
    EXPECT_EQ(c->diceLessSelected->scale.x, 1) << "shown as selected";
    EXPECT_EQ(c->diceLessRule->scale.x, 1) << "its rule in one line";
    ASSERT_TRUE(Tap("Canvas/PlayOnlineCotroller/popup/1vs1"));
    EXPECT_EQ(GS::Inst->gameType, GS::GameType::DICELESS);
    ASSERT_TRUE(Tap("Canvas/PlayOnlineCotroller/popup/4Player"));
    ASSERT_TRUE(Tap("Canvas/PlayOnlineCotroller/popup/DiceLess"));
    EXPECT_EQ(c->diceLessSelected->scale.x, 0);
    EXPECT_EQ(c->diceLessRule->scale.x, 0);
    ASSERT_TRUE(Tap("Canvas/PlayOnlineCotroller/popup/1vs1"));
    EXPECT_EQ(GS::Inst->gameType, GS::GameType::ONLINE);
    // With the choice on, "gameType":"diceLess" stands between the fee and the dice protocol; with
    // it off the member is left out, not sent empty.
    EXPECT_EQ(
        Sent(),
        (std::vector<std::string>{
            R"({"en":"PLAY_GAME","data":{"maxSeat":2,"boot":500,"gameType":"diceLess","diceProtocol":2}})",
            R"({"en":"PLAY_GAME","data":{"maxSeat":4,"boot":500,"gameType":"diceLess","diceProtocol":2}})",
            R"({"en":"PLAY_GAME","data":{"maxSeat":2,"boot":500,"diceProtocol":2}})",
        }));
}

// Frames are 1/60 s. Opening is checked at 18 frames (0.3 s) and 26 (about 0.43 s), closing at 12
// (0.2 s) and 26, so a change to the length or easing of the animation can break these counts.
TEST_F(ModeScreens, PopupOpensWithOvershootAndClosesThenHidesTheBackdrop) {
    auto* c = PlayOnlineCotroller::Inst;
    c->OpenScreen();
    // The backdrop takes its full scale at once and only its alpha is animated, starting from 0.
    EXPECT_EQ(c->bg->scale, engine::Vec3::One());
    EXPECT_EQ(c->bg->alpha, 0);
    Steps(18);  // 0.3 s: the ease-out back curve is past 1 here
    EXPECT_GT(c->popup->scale.x, 1.0f);
    EXPECT_GT(c->bg->alpha, 0.5f);
    Steps(8);
    EXPECT_EQ(c->popup->scale, engine::Vec3::One());
    EXPECT_EQ(c->bg->alpha, 1);

    c->CloseScreen();
    Steps(12);
    EXPECT_EQ(c->bg->scale, engine::Vec3::One());  // still fading
    Steps(14);
    // The backdrop drops to zero scale only after its fade; at 12 frames it was still at full
    // scale.
    EXPECT_EQ(c->popup->scale, engine::Vec3::Zero());
    EXPECT_EQ(c->bg->scale, engine::Vec3::Zero());

    // Without a fee level the screen does not open.
    GS::Inst->gameinfo.bootInfo.clear();
    // The close above left the backdrop at zero, and a real open sets it to one at once, so zero
    // right after this call means that nothing was opened.
    c->OpenScreen();
    EXPECT_EQ(c->bg->scale, engine::Vec3::Zero());
}

TEST_F(ModeScreens, RoomCodesAreFiveCharactersOfTheSetWithKTwiceAsLikely) {
    const std::string set = PlayWithFriendsController::randomAlphaNumeric;
    // 37 entries but 36 different characters, as the count of seen characters below confirms: K is
    // in the set twice.
    ASSERT_EQ(set.size(), 37u);
    auto* c = PlayWithFriendsController::Inst;
    std::map<char, int> seen;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        c->generateRandom();
        ASSERT_EQ(c->randomString.size(), 5u);
        for (char ch : c->randomString) {
            ASSERT_NE(set.find(ch), std::string::npos) << ch;
            ++seen[ch];
        }
    }
    // The label follows each draw; here it is compared with the last one.
    EXPECT_EQ(c->joinCodeText->text, c->randomString);
    EXPECT_EQ(seen.size(), 36u);
    // 100000 characters: K expected 2 x 2703, any other 2703 (sd about 51).
    double one = draws * 5.0 / 37;
    // The allowed distance is six standard deviations. For K, p = 2/37 gives sqrt(100000 * p * (1
    // - p)), about 72, so 5405 +/- 432 passes; a K as likely as the others, near 2700, would fail.
    EXPECT_NEAR(seen['K'], 2 * one, 6 * 72);
    // A single entry has p = 1/37 and a deviation of about 51, so 2703 +/- 306 passes. Six
    // characters are sampled, letters and digits.
    for (char ch : std::string("QAZ09M")) EXPECT_NEAR(seen[ch], one, 6 * 51) << ch;
}

TEST_F(ModeScreens, CreateRoomSendsTheShownCodeWithEntryTen) {
    PlayWithFriendsController::Inst->OpenScreen();
    Steps(30);
    ASSERT_TRUE(Tap("Canvas/PlayWithFriendsController/popup/fourPlayer"));
    Steps(30);
    auto* c = PlayWithFriendsController::Inst;
    EXPECT_EQ(c->maxPlayer, 4);
    EXPECT_EQ(c->InvitePopup->scale, engine::Vec3::One());
    // The code is random, so it is read from the label the player sees and then expected in the
    // request.
    std::string code = c->joinCodeText->text;
    ASSERT_EQ(code.size(), 5u);
    GS::Inst->gameType = GS::GameType::ONLINE;
    ASSERT_TRUE(Tap("Canvas/PlayWithFriendsController/InvitePopup/createRoom"));
    EXPECT_EQ(GS::Inst->gameType, GS::GameType::PLAYWITHFRIENDS);
    EXPECT_TRUE(Connecting());
    // "bv" is 10 although the play-online fee was set to 500: a private room does not take that
    // value. "uid" is the user the fixture signed in.
    EXPECT_EQ(Sent(), std::vector<std::string>{R"({"en":"CPT","data":{"bv":10,"code":")" + code +
                                               R"(","maxSeat":4,"uid":"u1","diceProtocol":2}})"});
    // A refused create (the code is taken): the lobby is usable again and the message shows.
    Receive("WC", {{"msg", "This room code is already in use. Please create a new room."}});
    EXPECT_FALSE(Connecting());
    EXPECT_EQ(Text(world.FindPath("Toast/ToastBackground/ToastText")),
              "This room code is already in use. Please create a new room.");
    // A new code for each pick of the seats.
    ASSERT_TRUE(Tap("Canvas/PlayWithFriendsController/InvitePopup/CloseShareInvite"));
    Steps(30);
    ASSERT_TRUE(Tap("Canvas/PlayWithFriendsController/popup/twoPlayer"));
    EXPECT_EQ(c->maxPlayer, 2);
}

TEST_F(ModeScreens, ShareSendsTheCodeTextAndTheLinkWithNoSpaceBetween) {
    auto* c = PlayWithFriendsController::Inst;
    GS::Inst->playWithFriendShareInviteLink =
        "http://127.0.0.1:3000/ludo/join?code=AB12C&type=private";
    // A fixed code in place of the random one, so that the whole shared text can be written out
    // below.
    c->joinCodeText->text = "AB12C";
    c->OnClickButton("Share");
    const std::string expected =
        "Get Ready and Join me on Vantoro. Let the Ludo Rounds Begin. Your code is: AB12C."
        "http://127.0.0.1:3000/ludo/join?code=AB12C&type=private";
    // The desktop's share sheet: the intent's text on the clipboard, and a toast.
    EXPECT_EQ(engine::platform::GetClipboardText(), expected);
    // Sent is not called in this test, so since_ still marks the end of the lobby's loading and
    // the search covers all that was logged after it.
    EXPECT_TRUE(engine::log::Contains("share: " + expected, since_));

    // With one part empty the other is shared alone, with nothing added around it.
    ShareController::Share("only the message", "");
    EXPECT_EQ(engine::platform::GetClipboardText(), "only the message");
    ShareController::Share("", "http://link");
    EXPECT_EQ(engine::platform::GetClipboardText(), "http://link");
    // No messenger off Android: the WhatsApp share does nothing.
    EXPECT_FALSE(ShareController::CheckIfAppInstalled("com.whatsapp"));
    // The clipboard still holding the link of the previous share shows that this call wrote
    // nothing.
    ShareController::WhatsAppShare("x", "y");
    EXPECT_EQ(engine::platform::GetClipboardText(), "http://link");
    ClipboardExtension::CopyToClipboard("AB12C");
    EXPECT_EQ(engine::platform::GetClipboardText(), "AB12C");
}

TEST_F(ModeScreens, JoinRoomSendsUpperCaseAndAnEmptyInputShowsTheAlert) {
    auto* c = PlayWithFriendsController::Inst;
    GS::Inst->gameType = GS::GameType::ONLINE;
    c->OnClickButton("Join");
    Steps(30);
    ASSERT_TRUE(Tap("Canvas/PlayWithFriendsController/JoinPopup/joinRoom"));
    // The game type is switched even when the empty input stops the request.
    EXPECT_EQ(GS::Inst->gameType, GS::GameType::PLAYWITHFRIENDS);
    EXPECT_EQ(c->alertText->scale, engine::Vec3::One());
    EXPECT_TRUE(Sent().empty());

    // Typing hides the alert; the code goes in upper case.
    c->joinCodeInput->SetText("ab1cd");
    // Setting the text runs the input's change handler at once, so no frame is needed before the
    // alert is gone.
    EXPECT_EQ(c->alertText->scale, engine::Vec3::Zero());
    ASSERT_TRUE(Tap("Canvas/PlayWithFriendsController/JoinPopup/joinRoom"));
    EXPECT_EQ(Sent(), std::vector<std::string>{
                          R"({"en":"JFPT","data":{"code":"AB1CD","uid":"u1","diceProtocol":2}})"});
    // Searches from the start of the log: the Sent call above has moved since_ past the line this
    // tap wrote.
    EXPECT_TRUE(engine::log::Contains("Please wait..", 0));

    // The server's refusal shows in the alert.
    Receive("WC", {{"msg", "Room not found"}});
    // While joining, the refusal text goes to the popup's own error line, and the alert hidden by
    // typing is shown again.
    EXPECT_EQ(c->errorText->text, "Room not found");
    EXPECT_EQ(c->alertText->scale, engine::Vec3::One());
}

TEST_F(ModeScreens, ProfileAppleLoginDoesNothingAndGoogleLoginCallsThePlugin) {
    // The plugin class, recording its calls in place of the desktop stand-in.
    std::vector<std::pair<std::string, engine::android::Args>> calls;
    auto& bridge = engine::android::Bridge::Get();
    bridge.Unregister(login_plugin::kClass);
    engine::android::ClassDef plugin;
    plugin.name = login_plugin::kClass;
    plugin.constructor = [](engine::android::StandIn&, const engine::android::Args&) {};
    // The lambdas hold calls by reference, so the recorder must leave the bridge before that
    // vector goes out of scope. The method name is captured by value, as it changes with each turn
    // of the loop.
    for (const char* m : {"loginWithGoogle", "loginWithGoogleSilently"})
        plugin.staticMethods[m] = [&calls, m](const engine::android::Args& a) {
            calls.emplace_back(m, a);
            return engine::android::Value{};
        };
    bridge.Register(plugin);
    auto* p = ProfileController::Inst;
    std::string name = GS::Inst->userinfo.Name;
    // Apple's sign-in is not offered off Apple's phones.
    EXPECT_EQ(world.FindNode("AppleLogin"), nullptr);
    // Three requests that must have no effect: the Apple button's name, a name no button has, and
    // the Apple login called directly.
    p->OnClickButton("AppleLogin");
    p->OnClickButton("Unknown");
    p->GoogleLogin("APPLE");
    Steps(30);
    EXPECT_EQ(p->popup->scale, engine::Vec3::Zero());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Sent().empty());

    // Each sign-in asks the server for its nonce first; the plugin is called with it.
    p->OnClickButton("GoogleLogin");
    EXPECT_TRUE(calls.empty());
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Json::parse(sent[0])["en"], "GETNONCE");
    // Each reply completes the sign-in begun just before it, so n-1 belongs to the first recorded
    // call and n-2 to the silent one.
    Receive("GETNONCE", {{"nonce", "n-1"}});
    p->GoogleLogin("GoogleSilently");
    Receive("GETNONCE", {{"nonce", "n-2"}});
    bridge.Unregister(login_plugin::kClass);
    login_plugin::RegisterStandIn();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "loginWithGoogle");
    EXPECT_EQ(calls[1].first, "loginWithGoogleSilently");
    // Of the five arguments, 1 names the object that gets the result, 2 is the configuration as
    // JSON text, and 3 and 4 are its methods for success and error.
    ASSERT_EQ(calls[0].second.size(), 5u);
    EXPECT_EQ(engine::android::AsString(calls[0].second[1]), "GoogleLoginListener");
    EXPECT_EQ(engine::android::AsString(calls[0].second[3]), "Login_success");
    EXPECT_EQ(engine::android::AsString(calls[0].second[4]), "Login_error");
    // The configuration text: the project's ids, then the nonce of that sign-in.
    const Json config = Json::parse(engine::android::AsString(calls[0].second[2]));
    EXPECT_EQ(config["googleWebAppId"], "sandbox-web-client-id");
    EXPECT_EQ(config.items().begin().key(), "appId");
    EXPECT_EQ(config["nonce"], "n-1");
    EXPECT_EQ(Json::parse(engine::android::AsString(calls[1].second[2]))["nonce"], "n-2");
}

}  // namespace
