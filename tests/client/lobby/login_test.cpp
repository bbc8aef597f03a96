// Sign-in: the automatic login, the Google result, the re-login after a reopen, logout, and the
// Login and first Dashboard screens.

#include <gtest/gtest.h>

#include "client/core/platform_state.h"
#include "client/core/startup_settings.h"
#include "client/lobby/dashboard_basic.h"
#include "client/lobby/google_login_listener.h"
#include "client/lobby/login.h"
#include "client/lobby/login_plugin.h"
#include "client/lobby/login_proccess.h"
#include "client/lobby/login_screens.h"
#include "engine/log.h"
#include "engine/widgets.h"
#include "tests/client/net/client_fixture.h"
#include "tests/common/local_http_server.h"
#include "tests/common/step_until.h"

namespace client::test {
namespace {

class SignIn : public ClientFixture {
  protected:
    void TearDown() override {
        SetStartupSettings(StartupSettings{});
        ClientFixture::TearDown();
    }
    // The login components as the start-up screen makes them, after what is stored.
    void StartLogin(const std::string& uid, const std::string& ult) {
        if (!uid.empty()) prefs().SetString("UID", uid);
        if (!ult.empty()) prefs().SetString("ULT", ult);
        CreateSignInServices(world());
        login = LoginProccess::Inst;
        listener = GoogleLoginListener::Inst;
        ASSERT_TRUE(login && listener);
    }
    void Open(DEDORSocketState s = DEDORSocketState::Connect) { connection->socketState = s; }
    // The desktop sign-in answers with `mail`; the server's identity provider is played by a
    // local HTTP server that answers `status` and the sign-in result of that account.
    void GoogleAccount(const std::string& mail, int status = 200) {
        const std::string name = mail.substr(0, mail.find('@'));
        idp = std::make_unique<testing_http::Server>();
        idp->SetReply("/sandbox/google/token", status,
                      status != 200 ? R"({"error":"no"})"
                                    : R"({"idToken":"eyJ.id-token.sig","gid":"104200","ue":")" +
                                          mail + R"(","name":")" + name + R"(","image":""})");
        StartupSettings o;
        o.googleAccount = mail;
        o.configPort = idp->port();
        SetStartupSettings(o);
    }
    // The server's answer to the sign-in's "GETNONCE", which must be the last request sent.
    void AnswerNonce(const std::string& nonce = "n0nce-1") {
        ASSERT_FALSE(Sent().empty());
        ASSERT_EQ(Sent().back()["en"], "GETNONCE");
        Receive(R"({"en":"GETNONCE","data":{"nonce":")" + nonce + R"("}})");
    }
    // Frames go on until the sign-in has gone out (the identity provider answers in real time).
    void WaitForSent(size_t n) {
        testing_frames::StepUntil(
            world(), [&] { return Sent().size() >= n; }, 5);
    }
    // The connection opens (the first time or again): it says so on the next frame.
    void Connected() {
        Open();
        DEDORSocketConnection::OnSocketConnected.Raise();
    }
    int DashboardBuilds(uint64_t since) const {
        int n = 0;
        for (const auto& l : engine::log::Since(since)) n += l.text == "screen loaded: Dashboard";
        return n;
    }
    // The connection is open again after a drop.
    void Reopen() { DEDORSocketConnection::OnSocketOpenCustomCall.Raise(); }

    LoginProccess* login = nullptr;
    GoogleLoginListener* listener = nullptr;
    std::unique_ptr<testing_http::Server> idp;
};

TEST_F(SignIn, NoStoredLoginSignsUpAsGuestAndGoesToTheLobby) {
    // The empty type is never written by StartLogin, while "null" is stored as a real string. Both
    // must count as no login, so the stored "old-id" is not sent and "_id" goes out empty.
    for (const char* stored : {"", "null"}) {
        SCOPED_TRACE(stored);
        world().LoadScreenNow("SplashScreen");
        // With Inst cleared, the assertion in StartLogin shows that this round made its own login
        // component.
        LoginProccess::Inst = nullptr;
        prefs().DeleteAll();
        // Opened before the components are made, so that a single frame is enough for the message
        // to go out.
        Open();
        StartLogin("old-id", stored);
        ClearSent();
        Step();
        ASSERT_EQ(SentNames(), std::vector<std::string>{"SP"});
        Json d = Sent()[0]["data"];
        EXPECT_EQ(d["_id"], "");
        EXPECT_EQ(d["ult"], "guest");
        EXPECT_EQ(d["type"], "");
        EXPECT_FALSE(login->IsChecking());
        StepSeconds(0.5);
        // No reply was received: a new guest moves on to the lobby without waiting, unlike the
        // stored guest in the next test.
        EXPECT_EQ(world().screenName(), "Dashboard");
        // Removes this round's login, so that the single "SP" expected in the next round can only
        // come from the new one.
        login->node()->Destroy();
        Step();
    }
}

TEST_F(SignIn, StoredGuestSignsInWithItsIdAndWaitsForTheReply) {
    Open();
    StartLogin("u-7", "guest");
    Step();
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0]["data"]["_id"], "u-7");
    EXPECT_EQ(Sent()[0]["data"]["ult"], "guest");
    // Three seconds without a reply must bring neither a second message nor a change of screen.
    StepSeconds(3);
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_EQ(world().screenName(), "SplashScreen");  // the reply switches the screen

    Receive(R"({"en":"SP","data":{"tbid":"","_id":"u-7","ult":"guest","un":"Guest7","pp":"",)"
            R"("coins":900}})");
    StepSeconds(0.5);
    EXPECT_EQ(world().screenName(), "Dashboard");
    EXPECT_EQ(login->Ult, "guest");
}

TEST_F(SignIn, AppleSendsNothingStopsCheckingAndOpensTheLoginScreen) {
    Open();
    // The connection is already open here, so the missing message is due to the stored type and
    // not to waiting.
    StartLogin("u-7", "apple");
    StepSeconds(3);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(login->IsChecking());
    EXPECT_EQ(world().screenName(), "Login");
}

TEST_F(SignIn, WaitsForTheConnectionAndCountsARunningOneAsOpen) {
    StartLogin("u-7", "guest");
    // Long enough for several rounds of the check. It must keep running, because the state has not
    // been set to open yet.
    StepSeconds(3.2);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(login->IsChecking());
    // A message arrived before the check saw the connection open: the state is Running now.
    Open(DEDORSocketState::Running);
    StepSeconds(1.0);
    ASSERT_EQ(SentNames(), std::vector<std::string>{"SP"});
    EXPECT_FALSE(login->IsChecking());
    // The check ended with the message above, so a drop must not start it again and the count
    // stays at 1.
    Open(DEDORSocketState::Disconnect);
    StepSeconds(3);
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(SignIn, AnOpeningConnectionSignsInAtOnceAndTheCheckStaysTheFallback) {
    StartLogin("u-7", "guest");
    StepSeconds(1.5);
    EXPECT_TRUE(Sent().empty());
    StepSeconds(0.2);  // mid-way between two ticks of the check
    Connected();
    // No frame is stepped between Connected and this line, so the message has to go out from
    // within the event itself and not from the next tick of the check.
    ASSERT_EQ(SentNames(), std::vector<std::string>{"SP"});
    EXPECT_EQ(Sent()[0]["data"]["_id"], "u-7");
    EXPECT_FALSE(login->IsChecking());
    StepSeconds(3);
    EXPECT_EQ(Sent().size(), 1u);
    // A later open (after a drop) leaves the stopped check alone: the re-login does the work.
    Connected();
    Step();
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(SignIn, NewGuestGetsTheLobbyBuiltOnceUnlessTheReplyComesAfterIt) {
    const char* reply = R"({"en":"SP","data":{"tbid":"","_id":"g-1","ult":"guest","un":"Guest1",)"
                        R"("pp":"","coins":1000}})";
    for (double replyAfter : {0.02, 0.5}) {
        SCOPED_TRACE(replyAfter);
        world().LoadScreenNow("SplashScreen");
        if (LoginProccess::Inst) LoginProccess::Inst->node()->Destroy();
        Step();
        LoginProccess::Inst = nullptr;
        prefs().DeleteAll();
        Open(DEDORSocketState::None);
        uint64_t since = engine::log::NextSeq();
        StartLogin("", "");
        Step();
        ClearSent();
        Connected();
        ASSERT_EQ(SentNames(), std::vector<std::string>{"SP"});
        StepSeconds(replyAfter);
        Receive(reply);
        // The switch on its way goes on as the reply's switch joins it, in the reply's frame.
        Step();
        EXPECT_EQ(world().screenName(), "Dashboard");
        StepSeconds(0.5);
        // Built before the reply, the lobby is built again with the reply's name and coins.
        EXPECT_EQ(DashboardBuilds(since), replyAfter < 0.1 ? 1 : 2);
        EXPECT_EQ(gs->userinfo.Name, "Guest1");
    }
}

TEST_F(SignIn, StoredGoogleLoginSignsInSilentlyWithTheIdentityProvidersToken) {
    GoogleAccount("asha.k@example.com");
    Open();
    StartLogin("u-3", "google");
    // The plugin is called once the server has given this sign-in its nonce.
    WaitForSent(1);
    StepSeconds(0.5);
    EXPECT_EQ(idp->Count("/sandbox/google/token"), 0);
    AnswerNonce();
    WaitForSent(2);
    ASSERT_EQ(SentNames(), (std::vector<std::string>{"GETNONCE", "SP"}));
    Json d = Sent()[1]["data"];
    EXPECT_EQ(d["ult"], "google");
    EXPECT_EQ(d["_id"], "u-3");
    EXPECT_EQ(d["un"], "asha.k");
    EXPECT_EQ(d["gid"], "104200");
    EXPECT_FALSE(d.contains("password"));
    EXPECT_EQ(prefs().GetString("GoogleID"), "104200");
    // The ID token goes out as "oft"; the traffic log shows that it and a mail address went
    // out, not what they are.
    EXPECT_EQ(listener->googleAccessToken, "eyJ.id-token.sig");
    EXPECT_EQ(d["oft"], "***");
    EXPECT_EQ(d["ue"], "***");
    EXPECT_EQ(prefs().GetString("GoogleEMAIL"), "asha.k@example.com");
    // The stand-in asked for a token of this account, addressed to the app's web client id.
    ASSERT_EQ(idp->Count("/sandbox/google/token"), 1);
    const auto req = idp->Requests().back();
    EXPECT_EQ(req.method, "POST");
    EXPECT_NE(req.body.find("account=asha.k%40example.com"), std::string::npos) << req.body;
    EXPECT_NE(req.body.find("aud=sandbox-web-client-id"), std::string::npos) << req.body;
    EXPECT_NE(req.body.find("nonce=n0nce-1"), std::string::npos) << req.body;
    // A nonce nobody waits for calls nothing.
    Receive(R"({"en":"GETNONCE","data":{"nonce":"late"}})");
    StepSeconds(0.5);
    EXPECT_EQ(idp->Count("/sandbox/google/token"), 1);
}

TEST_F(SignIn, PluginErrorIsLoggedClosesTheOverlayAndSendsNothing) {
    struct Case {
        const char* what;
        std::string account;
        int status;
        const char* logged;
    } cases[] = {
        {"no account on the device", "", 200, "No Google account on this device"},
        {"the identity provider refuses", "a@b.in", 400, "Google sign-in failed: HTTP/1.1 400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.account.empty())
            SetStartupSettings(StartupSettings{});
        else
            GoogleAccount(c.account, c.status);
        world().LoadScreenNow("SplashScreen");
        LoginProccess::Inst = nullptr;
        ClearSent();
        Open();
        StartLogin("u-3", "google");
        loading->OpenLoadingScreen("Please wait..");
        WaitForSent(1);
        AnswerNonce();
        testing_frames::StepUntil(
            world(), [&] { return Logged("Google Login Failed !! "); }, 5);
        EXPECT_TRUE(Logged(std::string("Google Login Failed !! ") + c.logged));
        EXPECT_EQ(SentNames(), std::vector<std::string>{"GETNONCE"});
        EXPECT_FALSE(loading->IsOpen());
        // Not left on the start-up screen: the player signs in on the "Login" screen.
        StepSeconds(0.3);
        EXPECT_EQ(world().screenName(), "Login");
        login->node()->Destroy();
        Step();
    }

    // A failed sign-in begun on another screen leaves it where it is.
    world().LoadScreenNow("Dashboard");
    LoginProccess::Inst = nullptr;
    StartLogin("u-3", "guest");
    listener->Login_error("cancelled");
    StepSeconds(0.3);
    EXPECT_EQ(world().screenName(), "Dashboard");
}

TEST_F(SignIn, GoogleResultsKeepTheFirstGoogleIdAndMissingMembers) {
    StartLogin("u-3", "guest");
    listener->Login_success(
        R"({"name":"Asha","ue":"a@x.in","gid":"g-1","image":"http://p/a.png"})");
    // This result has neither "gid" nor "image", so the listener keeps both from the first one,
    // while the name is replaced.
    listener->Login_success(R"({"name":"Ravi","ue":"r@x.in"})");
    EXPECT_EQ(listener->googleId, "g-1");
    EXPECT_EQ(listener->profilepicture, "http://p/a.png");
    EXPECT_EQ(listener->userName, "Ravi");
    // A new id goes out in the message but does not replace the stored one: "GoogleID" stays "g-1"
    // while "gid" is "g-2". The stored mail address does follow the latest result.
    listener->Login_success(R"({"name":"Ravi","ue":"r@x.in","gid":"g-2"})");
    EXPECT_EQ(prefs().GetString("GoogleID"), "g-1");
    EXPECT_EQ(prefs().GetString("GoogleEMAIL"), "r@x.in");
    EXPECT_EQ(login->Ult, "google");

    auto sent = Sent();
    // One message for each of the three results, in order, so the indexes below match the calls
    // above.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1]["data"]["gid"], "g-1");  // the result without "gid" keeps the previous one
    EXPECT_EQ(sent[2]["data"]["gid"], "g-2");
    EXPECT_EQ(sent[2]["data"]["_id"], "u-3");
    EXPECT_EQ(sent[2]["data"]["un"], "Ravi");
}

TEST_F(SignIn, MalformedGoogleResultIsLoggedAndSendsNothing) {
    StartLogin("u-3", "guest");
    // Two kinds of bad input: text that does not parse, and valid JSON that is an array where an
    // object is needed. Both must fail before Ult is changed to "google".
    listener->Login_success("not json");
    listener->Login_success("[1]");
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Error, "Exception"));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(login->Ult, "guest");
}

TEST_F(SignIn, ReopenOnTheLobbySignsUpAgainAfterTwoSeconds) {
    Open();
    StartLogin("u-7", "guest");
    Step();
    Receive(
        R"({"en":"SP","data":{"tbid":"","_id":"u-7","ult":"guest","un":"G","pp":"","coins":5}})");
    StepSeconds(0.5);
    ASSERT_EQ(world().screenName(), "Dashboard");
    ClearSent();

    Reopen();
    // 1.9 s and then 2.1 s in total enclose the two-second delay, so a re-login that comes too
    // early fails as well as one that comes too late.
    StepSeconds(1.9);
    EXPECT_TRUE(Sent().empty());
    StepSeconds(0.2);
    ASSERT_EQ(SentNames(), std::vector<std::string>{"SP"});
    Json d = Sent()[0]["data"];
    EXPECT_EQ(d["_id"], "u-7");
    // The re-login names its type, whereas the first sign-in of a new guest sends an empty one.
    EXPECT_EQ(d["type"], "signup");
    EXPECT_EQ(d["ult"], "guest");
}

TEST_F(SignIn, RefusedStartUpSignInKeepsTheAccountAndOpensTheLoginScreen) {
    RegisterSignInScreens(world());
    prefs().SetString("UAT", "tok-1");
    Open();
    StartLogin("u-1", "guest");
    Step();
    ASSERT_EQ(Sent().size(), 1u);
    // The value is hidden in the traffic log, so this shows only that the stored "UAT" went along
    // as "at".
    EXPECT_EQ(Sent()[0]["data"]["at"], "***");
    Receive(R"({"en":"SP","data":{"err":"token","msg":"Sign-in refused: no key"}})");
    StepSeconds(0.5);
    EXPECT_EQ(world().screenName(), "Login");
    // A refusal must leave the stored login whole, so that the same account can be tried again.
    EXPECT_EQ(prefs().GetString("UID"), "u-1");
    EXPECT_EQ(prefs().GetString("ULT"), "guest");
    EXPECT_EQ(prefs().GetString("UAT"), "tok-1");
    EXPECT_EQ(login->ID, "u-1");
    EXPECT_TRUE(Logged("SP : sign-in refused (token)"));
}

TEST_F(SignIn, ReopenSendsTheGoogleSignUpFromStoredValuesAndNothingForFB) {
    prefs().SetString("GoogleID", "g-5");
    prefs().SetString("GoogleEMAIL", "m@x.in");
    StartLogin("u-5", "google");
    // The screen decides what a reopen does: on the lobby it signs up again, on "Login" it logs
    // out.
    world().LoadScreenNow("Dashboard");
    Reopen();
    StepSeconds(2.1);
    ASSERT_EQ(Sent().size(), 1u);
    Json d = Sent()[0]["data"];
    EXPECT_EQ(d["gid"], "g-5");
    EXPECT_EQ(d["ue"], "***");  // the stored "GoogleEMAIL", masked in the traffic log
    EXPECT_EQ(d["_id"], "u-5");
    // The name comes from a Google result, and none has arrived in this test; only the id and the
    // address are stored.
    EXPECT_EQ(d["un"], "");

    // A Google sign-in made another account current: the next one names it, with its token.
    Receive(R"({"en":"SP","data":{"tbid":"","_id":"u-6","ult":"google","un":"M","pp":"",)"
            R"("coins":1,"gameType":"","at":"tok-6"}})");
    ClearSent();
    Reopen();
    StepSeconds(2.1);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0]["data"]["_id"], "u-6");
    EXPECT_EQ(Sent()[0]["data"]["at"], "***");
    EXPECT_EQ(prefs().GetString("UAT"), "tok-6");

    ClearSent();
    // Changes the type in the running component only; the reopen must then send nothing, even
    // after the full delay.
    login->Ult = "FB";
    Reopen();
    StepSeconds(2.1);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SignIn, ReopenOnTheLoginScreenLogsOut) {
    StartLogin("u-7", "guest");
    // A setting unrelated to the account, stored to show that logging out clears more than the
    // login keys.
    prefs().SetString("SOUND", "1");
    gs->userinfo.ID = "u-7";
    gs->userinfo.Ult = "guest";
    world().LoadScreenNow("Login");
    Reopen();
    StepSeconds(2.1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(prefs().HasKey("SOUND"));
    EXPECT_FALSE(prefs().HasKey("UID"));
    EXPECT_FALSE(prefs().HasKey("KILL"));
    // Written after the clearing, or it would be gone along with the other keys.
    EXPECT_EQ(prefs().GetString("SIGNOUT"), "true");
    EXPECT_TRUE(prefs().HasKey("SSN"));
    EXPECT_EQ(prefs().GetString("ULT"), "");
    EXPECT_EQ(gs->userinfo.ID, "");
    EXPECT_EQ(gs->userinfo.Ult, "");
    EXPECT_EQ(login->Ult, "");
    // The component keeps its ID through the logout, although its Ult and the user info are
    // emptied.
    EXPECT_EQ(login->ID, "u-7");
}

TEST_F(SignIn, ReopenWithoutStoredLoginChecksOnceAtOnce) {
    StartLogin("", "");
    // A frame with the connection not yet opened, so that the start-up check has nothing to send
    // before the reopen.
    Step();
    Open();
    login->node()->SetActive(true);
    Reopen();
    // A single frame instead of two seconds: without a stored login the reopen does not use the
    // delay.
    Step();
    ASSERT_EQ(SentNames(), std::vector<std::string>{"SP"});
    EXPECT_EQ(Sent()[0]["data"]["ult"], "guest");
}

TEST_F(SignIn, LoginScreenButtons) {
    RegisterSignInScreens(world());
    gs->termsAndConditon = "https://example.com/terms";
    gs->privacyPolicy = "https://example.com/privacy";
    GoogleAccount("zoe@example.com");
    StartLogin("", "apple");
    loading->OpenLoadingScreen("Please wait..");
    world().LoadScreenNow("Login");
    Step();
    EXPECT_FALSE(loading->IsOpen());

    auto click = [&](const char* name) {
        engine::Node* n = world().FindNode(name);
        ASSERT_NE(n, nullptr) << name;
        EXPECT_TRUE(n->GetComponent<engine::Button>()->Click()) << name;
    };
    click("Guest");
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0]["data"]["ult"], "guest");
    EXPECT_EQ(Sent()[0]["data"]["_id"], "");

    click("TermsCondition");
    click("PrivacyPolicy");
    auto& urls = platform::CurrentState().openedUrls;
    ASSERT_GE(urls.size(), 2u);
    EXPECT_EQ(urls[urls.size() - 2], "https://example.com/terms");
    EXPECT_EQ(urls.back(), "https://example.com/privacy");

    click("Google");
    AnswerNonce();
    WaitForSent(3);
    ASSERT_EQ(SentNames(), (std::vector<std::string>{"SP", "GETNONCE", "SP"}));
    EXPECT_EQ(Sent()[2]["data"]["ue"], "***");
    EXPECT_EQ(prefs().GetString("GoogleEMAIL"), "zoe@example.com");
    EXPECT_EQ(Sent()[2]["data"]["ult"], "google");
}

TEST_F(SignIn, FirstDashboardShowsNameAndCoins) {
    world().RegisterScreen("Dashboard", BuildBasicDashboard);
    // Set before the screen is loaded, because the first texts are taken from the user info; the
    // later "UC" message changes the coins on the standing screen.
    gs->userinfo.Name = "Guest4821";
    gs->userinfo.Chips = 1500;
    world().LoadScreenNow("Dashboard");
    Step();
    auto text = [&](const char* name) {
        return world().FindNode(name)->GetComponent<engine::Text>()->text;
    };
    EXPECT_EQ(text("userName"), "Guest4821");
    EXPECT_EQ(text("userChips"), "1500");
    Receive(R"({"en":"UC","data":{"coins":1499.5}})");
    Step();
    // A whole amount shows no decimals, as "1500" above, while a fraction is kept.
    EXPECT_EQ(text("userChips"), "1499.5");
}

}  // namespace
}  // namespace client::test
