// What the player paid for or earned and the server has not credited yet: kept in the stored
// settings, asked for again after every sign-in and across restarts, and settled by the server's
// answer: credited, refused for good (dropped), or refused for now (kept).

#include <gtest/gtest.h>

#include "client/core/gs.h"
#include "client/core/k.h"
#include "client/net/dedor_socket_connection.h"
#include "client/net/messages/decode.h"
#include "client/net/socket_event_manager.h"
#include "client/net/socket_event_receiver.h"
#include "client/shop/coin_credits.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "shop_fixture.h"

using namespace client;
using namespace shoptest;
using json = nlohmann::ordered_json;

namespace {

// Follows credits from being earned to being settled, with CoinCredits running in a world whose
// connection is never opened. Requests are therefore read from the traffic log through Sent(), and
// the server's answers are fed in by hand, either through the receiver or straight to OnAnswer.
// Restart() destroys the world and reopens the same settings, so what is found afterwards must
// have been stored. Both StartRun() and Restart() move `since`, which makes Sent() cover the
// current run only.
class CoinCreditsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        world = std::make_unique<engine::World>();
        StartRun();
    }
    // The long-lived services of one run of the app (unconnected: a request is only logged).
    void StartRun() {
        // The services are built in the same order for the first run and for each restart. The log
        // mark is taken at the end, so a request made during start-up would not show in Sent().
        CreateGlobalState(*world);
        CreateSocketEventManager(*world);
        CreateSocketEventReceiver(*world);
        world->persistentRoot().AddChild("Connection")->AddComponent<DEDORSocketConnection>();
        world->persistentRoot().AddChild("CoinCredits")->AddComponent<CoinCredits>();
        since = engine::log::NextSeq();
    }
    void Restart() {
        // The old world goes first, so its components are destroyed before the settings are
        // reopened and nothing held in memory reaches the next run.
        world.reset();
        settings.Open();
        world = std::make_unique<engine::World>();
        StartRun();
    }
    // Credit requests on the traffic log since `since`.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const auto& l : engine::log::Since(since)) {
            const size_t at = l.text.find(R"({"en":"COINSUPDATE")");
            // Both marks are needed: the event name alone would also match a logged answer, which
            // carries the same name.
            if (l.text.find("Send : ") == std::string::npos || at == std::string::npos) continue;
            const std::string msg = l.text.substr(at);
            // Cuts the line down to the JSON by dropping the colour tag after it. Without such a
            // tag, find gives npos and substr keeps the whole rest.
            out.push_back(msg.substr(0, msg.find("<color")));
        }
        return out;
    }
    // Gives an empty string when no toast has been built yet, so a missing toast fails a
    // comparison instead of crashing.
    std::string Toast() {
        engine::Node* t = world->FindPath("Toast/ToastBackground/ToastText");
        return t ? t->GetComponent<engine::Text>()->text : "";
    }
    // Looked up on each call because Restart() replaces the object; a reference kept across a
    // restart would dangle.
    CoinCredits& credits() { return *CoinCredits::Inst; }

    // Declared before the world and so destroyed after it: components still have their settings
    // while they shut down.
    SettingsFile settings;
    std::unique_ptr<engine::World> world;
    uint64_t since = 0;
};

// The log masks the receipt, so this text is the same for every receipt. Tests that care which one
// was kept look at pending() instead.
const char* kIapRequest =
    R"({"en":"COINSUPDATE","data":{"type":"iap","receipt":"***","purchaseId":"SBX-1"}})";

TEST_F(CoinCreditsTest, APurchaseIsKeptAcrossARestartAndAskedForAfterEverySignIn) {
    // A new purchase is asked for at once, without waiting for a sign-in.
    credits().AddPurchase({"ludo_coinpack_1", "SBX-1", "R-1"});
    EXPECT_EQ(Sent(), std::vector<std::string>{kIapRequest});
    credits().AddPurchase({"ludo_coinpack_1", "SBX-1", "R-1"});  // the store hands it over again
    EXPECT_EQ(credits().pending().size(), 1u);

    // Killed before any answer: the next run has it and asks after its sign-in.
    Restart();
    // Stops the test if the list is empty, since the next line reads its first element.
    ASSERT_EQ(credits().pending().size(), 1u);
    EXPECT_EQ(credits().pending()[0].receipt, "R-1");
    EXPECT_TRUE(Sent().empty()) << "nothing leaves before the sign-in";
    const json sp = {{"tbid", ""}, {"_id", "u1"}, {"ult", "guest"}, {"un", "Asha"},
                     {"pp", ""},   {"coins", 10}, {"gameType", ""}};
    // Each sign-in message repeats the request even though the first is unanswered. Purchases have
    // no limit of one request at a time, unlike the adverts.
    SocketEventReceiver::Inst->ReceiveData({{"en", "SP"}, {"data", sp}});
    SocketEventReceiver::Inst->ReceiveData({{"en", "SP"}, {"data", sp}});  // a drop's new sign-in
    EXPECT_EQ(Sent(), (std::vector<std::string>{kIapRequest, kIapRequest}));

    // This answer travels from the receiver to CoinCredits as a real one would; the tests below
    // call OnAnswer directly.
    SocketEventReceiver::Inst->ReceiveData(
        {{"en", "COINSUPDATE"},
         {"data",
          {{"type", "iap"}, {"status", "credited"}, {"purchaseId", "SBX-1"}, {"coins", 16000}}}});
    EXPECT_TRUE(credits().pending().empty());
    EXPECT_TRUE(engine::log::Contains("CoinCredits: purchase SBX-1 credited", since));
    EXPECT_EQ(Toast(), "Your coin purchase has been credited.");
    // A second restart shows that the removal was stored too, and not just made in memory.
    Restart();
    EXPECT_TRUE(credits().pending().empty());
}

TEST_F(CoinCreditsTest, ARefusalDropsThePurchaseOnlyWhenItCanNeverBeCredited) {
    struct Case {
        const char* reason;
        bool dropped;
    } cases[] = {
        {"forged", true}, {"product", true}, {"used", true}, {"account", false}, {"later", false}};
    for (const Case& c : cases) {
        // The same purchase can be added again in each pass because the previous pass ended with
        // nothing pending.
        credits().AddPurchase({"ludo_coinpack_1", "SBX-1", "R-1"});
        const std::string msg = std::string("refused: ") + c.reason;
        credits().OnAnswer(messages::DecodeCoinsCredit(json({{"type", "iap"},
                                                             {"status", "refused"},
                                                             {"purchaseId", "SBX-1"},
                                                             {"reason", c.reason},
                                                             {"msg", msg}})));
        EXPECT_EQ(credits().pending().empty(), c.dropped) << c.reason;
        EXPECT_EQ(Toast(), msg) << "the player sees the server's reason";
        // Clears the purchase for the reasons that keep it, such as "later". For a reason that
        // dropped it, such as "forged", nothing is left to match and the list stays empty.
        credits().OnAnswer(messages::DecodeCoinsCredit(
            json({{"type", "iap"}, {"status", "credited"}, {"purchaseId", "SBX-1"}})));
        ASSERT_TRUE(credits().pending().empty());
    }
    // An answer for a purchase already settled changes nothing.
    credits().AddPurchase({"ludo_coinpack_1", "SBX-2", "R-2"});
    // The refusal names SBX-1 while only SBX-2 is pending. Answers are matched by purchase id, so
    // even a final refusal leaves SBX-2 alone.
    credits().OnAnswer(messages::DecodeCoinsCredit(json(
        {{"type", "iap"}, {"status", "refused"}, {"purchaseId", "SBX-1"}, {"reason", "forged"}})));
    EXPECT_EQ(credits().pending().size(), 1u);
}

TEST_F(CoinCreditsTest, UnreadableStoredListsAreKeptAsideNotOverwrittenByTheNextSave) {
    // Neither value parses as a JSON list: this one breaks off in the middle, and the tokens below
    // are plain words.
    settings->SetString(K::Prefs::PENDING_PURCHASES, R"([{"receipt": "R-0", cut off)");
    settings->SetString(K::Prefs::RV_TOKENS, "T-0 T-9");
    Restart();
    EXPECT_TRUE(credits().pending().empty());
    credits().AddPurchase({"ludo_coinpack_1", "SBX-1", "R-1"});
    credits().AddRewardToken("T-1");
    // The first restart met the broken values, then two saves wrote new lists. This one reads
    // everything back, so both the copies set aside and the new lists must be in the file.
    Restart();
    EXPECT_EQ(settings->GetString("PENDING_PURCHASES_UNREADABLE"),
              R"([{"receipt": "R-0", cut off)");
    EXPECT_EQ(settings->GetString("RV_TOKENS_UNREADABLE"), "T-0 T-9");
    ASSERT_EQ(credits().pending().size(), 1u);
    EXPECT_EQ(credits().pending()[0].receipt, "R-1");
    EXPECT_EQ(credits().rewardTokens(), std::vector<std::string>{"T-1"});
}

TEST_F(CoinCreditsTest, RewardTokensWaitForTheirCreditAndOnlyTheBadOnesAreDropped) {
    for (const char* t : {"T-1", "T-2", "T-3"}) credits().AddRewardToken(t);
    EXPECT_TRUE(Sent().empty()) << "the required count is not known yet";
    // Learning the count is itself a trigger: three tokens are held and two are needed, so one
    // request leaves at once and the third token waits.
    credits().SetAdsRequired(2);
    const char* firstTwo = R"({"en":"COINSUPDATE","data":{"type":"ads","tokens":"***"}})";
    EXPECT_EQ(Sent(), std::vector<std::string>{firstTwo});
    // Four tokens would cover two credits, but the first request has no answer yet, so no second
    // one is sent.
    credits().AddRewardToken("T-4");
    EXPECT_EQ(Sent().size(), 1u) << "one advert credit at a time";

    // The hourly allowance is used up: every token stays for later.
    credits().OnAnswer(messages::DecodeCoinsCredit(json({{"type", "ads"},
                                                         {"status", "refused"},
                                                         {"reason", "allowance"},
                                                         {"msg", "Later."},
                                                         {"bad", json::array()}})));
    EXPECT_EQ(credits().rewardTokens().size(), 4u);
    // The stored count follows the length of the token list.
    EXPECT_EQ(settings->GetInt(K::Prefs::COINS_RV_COUNT), 4);

    // After the next sign-in it is asked again; T-2 turns out to be paid already.
    credits().SendAll();
    EXPECT_EQ(Sent().size(), 2u);
    // "bad" holds zero-based positions in the list that was sent, not token names. T-1 and T-2
    // were sent, so position 1 is T-2, and T-1 stays although the request as a whole was refused.
    credits().OnAnswer(messages::DecodeCoinsCredit(json(
        {{"type", "ads"}, {"status", "refused"}, {"reason", "used"}, {"bad", json::array({1})}})));
    EXPECT_EQ(credits().rewardTokens(), (std::vector<std::string>{"T-1", "T-3", "T-4"}));

    credits().SendAll();
    // This request carried T-1 and T-3, the first two left. The credit removes exactly those and
    // keeps T-4, which was never sent.
    credits().OnAnswer(messages::DecodeCoinsCredit(
        json({{"type", "ads"}, {"status", "credited"}, {"coins", 6000}})));
    EXPECT_EQ(credits().rewardTokens(), std::vector<std::string>{"T-4"});
    EXPECT_EQ(settings->GetString(K::Prefs::RV_TOKENS), R"(["T-4"])");
    // An answer nobody asked for changes nothing.
    credits().OnAnswer(messages::DecodeCoinsCredit(
        json({{"type", "ads"}, {"status", "credited"}, {"coins", 6000}})));
    // One token is below the two required, so no request is open and the credit has nothing to pay
    // off.
    EXPECT_EQ(credits().rewardTokens().size(), 1u);
}

}  // namespace
