// The buy-coins popup: the offers from "shop_coin_config", the adverts kept toward a credit across
// runs, the credits it asks the server for (with their proofs), and its opening and closing.

#include <gtest/gtest.h>

#include "client/core/gs.h"
#include "client/core/k.h"
#include "client/net/dedor_socket_connection.h"
#include "client/net/messages/decode.h"
#include "client/net/socket_event_manager.h"
#include "client/services/firebase_info.h"
#include "client/shop/ads.h"
#include "client/shop/coin_credits.h"
#include "client/shop/iap_manager.h"
#include "client/shop/purchase_controller.h"
#include "client/shop/sandbox_ad_service.h"
#include "client/shop/sandbox_store.h"
#include "client/shop/shop_screens.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "shop_fixture.h"

using namespace client;
using namespace shoptest;

namespace {

// Matches the outgoing line only, since an answer does not carry the "Send : " mark. The tokens
// are masked, so a test checks which ones are held through rewardTokens().
const char* kAdsCredit =
    R"(Send : </color>{"en":"COINSUPDATE","data":{"type":"ads","tokens":"***"}})";

// Puts the popup on a screen with its real services behind it: stub cloud values, a sandbox store,
// sandbox adverts and CoinCredits. Start() stores the earlier tokens, builds the services, lets
// them settle and only then builds the popup, which takes its offers from them. A watched advert
// turns into a token through the fake service, and enough tokens turn into a logged credit
// request. Answer() plays the server's part, after which labels and stored values are compared.
class PurchaseTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::log::SetConsole(false); }

    // The services, then the popup on a lobby screen. `kept`: reward tokens of earlier runs.
    void Start(int kept, const std::string& offers = "") {
        // Written before CoinCredits exists, so that it loads them as it would after a restart.
        // With `kept` at 2 the stored text is ["old-0","old-1"].
        nlohmann::json tokens = nlohmann::json::array();
        for (int i = 0; i < kept; ++i) tokens.push_back("old-" + std::to_string(i));
        settings->SetString(K::Prefs::RV_TOKENS, tokens.dump());
        CreateGlobalState(world);
        CreateSocketEventManager(world);
        // Unconnected: a request is logged on the traffic line and goes nowhere.
        world.persistentRoot().AddChild("Connection")->AddComponent<DEDORSocketConnection>();
        auto cloud = std::make_unique<StubCloud>();
        // Left out when `offers` is empty, so the stub's own value applies: 5000 coins for four
        // adverts and 15000 for the store's pack.
        if (!offers.empty()) cloud->active[K::RemoteConfig::shop_coin_config] = offers;
        engine::Node& keep = world.persistentRoot();
        keep.AddChild("FirebaseInfo")->AddComponent<FirebaseInfo>(std::move(cloud));
        keep.AddChild("CoinCredits")->AddComponent<CoinCredits>();
        auto store = std::make_unique<SandboxStore>(world);
        store->serviceUrl = sandboxServer.StoreUrl();
        keep.AddChild("IAPManager")->AddComponent<IAPManager>(std::move(store));
        auto ads = std::make_unique<SandboxAdService>(world);
        sandbox = ads.get();
        // Short times that the waits rely on: the 0.3 seconds below cover a load of 0.1, and the
        // 1.1 seconds in WatchOne cover a reward after 1.
        sandbox->loadSeconds = 0.1;
        sandbox->rewardSeconds = 1;
        sandbox->rewardUrl = sandboxServer.RewardUrl();
        keep.AddChild("Ads")->AddComponent<Ads>(std::move(ads));
        // The offers, the price and the first advert are ready before the popup is built.
        StepFor(world, 0.3);

        BuildBuyCoinsPopup(world.screenRoot());
        popup = PurchaseController::Inst;
        world.Step(kFrame);
    }
    // The node has to exist, since the result of the search is used unchecked.
    std::string Text(const char* name) {
        return world.FindNode(name)->GetComponent<engine::Text>()->text;
    }
    bool Tap(const char* name) {
        engine::Node* n = world.FindNode(name);
        return n && n->GetComponent<engine::Button>()->Click();
    }
    // Watches one rewarded advert to its end from the popup's button.
    void WatchOne() {
        // Both counts are noted before the tap, so the waits below look for something new and also
        // work for a second advert in the same test.
        const size_t before = sandboxServer.http().Count();
        const size_t tokens = CoinCredits::Inst->rewardTokens().size();
        ASSERT_TRUE(Tap("coinsByAdButton"));
        StepFor(world, 1.1);
        ASSERT_TRUE(Tap("AdClose"));
        // Two waits, because the request reaching the service and the token coming back are
        // separate moments.
        ASSERT_TRUE(StepUntil(world, [&] { return sandboxServer.http().Count() > int(before); }));
        // The service's answer comes back in real time: wait for the token it carries.
        ASSERT_TRUE(
            StepUntil(world, [&] { return CoinCredits::Inst->rewardTokens().size() > tokens; }));
        // Time for the popup to react to the new token.
        StepFor(world, 0.2);
    }
    void Answer(const nlohmann::json& data) {
        CoinCredits::Inst->OnAnswer(messages::DecodeCoinsCredit(data));
        // The frame lets the popup's labels follow the new number of tokens.
        world.Step(kFrame);
    }
    int Credits(const char* line, uint64_t since) {
        int n = 0;
        // Adds 0 or 1 for each log line, so it counts lines that contain the text, not occurrences
        // within one.
        for (const auto& l : engine::log::Since(since)) n += l.text.find(line) != std::string::npos;
        return n;
    }

    FakeSandbox sandboxServer;
    SettingsFile settings;
    engine::World world;
    SandboxAdService* sandbox = nullptr;
    PurchaseController* popup = nullptr;
};

TEST_F(PurchaseTest, OffersComeFromTheRemoteValueAndTheStore) {
    Start(2);
    EXPECT_EQ(Text("coinsByAdtext"), "5000");
    // Two tokens were kept and the offer asks for four.
    EXPECT_EQ(Text("coinsByAdButtonText"), "2 of 4 watched");
    EXPECT_EQ(Text("coinsByIAPText"), "15000");
    EXPECT_EQ(Text("coinsByIAPButtonText"), "\u20b979.00");
    EXPECT_EQ(popup->buyCoinsProductId, "ludo_coinpack_1");
    EXPECT_TRUE(popup->coinsByAdButton->interactable);
}

TEST_F(PurchaseTest, TheFourthAdvertAsksForOneCreditAndTheCountStartsAgainWhenItIsPaid) {
    // One short of the four required, so a single advert completes the set.
    Start(3);
    popup->OpenRewardScreen();
    StepFor(world, 0.5);
    uint64_t since = engine::log::NextSeq();
    WatchOne();
    EXPECT_EQ(Credits(kAdsCredit, since), 1);
    EXPECT_EQ(CoinCredits::Inst->rewardTokens(),
              (std::vector<std::string>{"old-0", "old-1", "old-2", "T-1"}))
        << "kept until the server has paid them";
    StepFor(world, 0.5);
    // The popup closes by itself once the credit is asked for, without waiting for the answer.
    EXPECT_EQ(popup->buyCoinsPopup->scale.x, 0);
    EXPECT_EQ(popup->buyCoinsPopupBG->scale.x, 0);

    Answer({{"type", "ads"}, {"status", "credited"}, {"coins", 6000}});
    EXPECT_TRUE(CoinCredits::Inst->rewardTokens().empty());
    EXPECT_EQ(settings->GetInt(K::Prefs::COINS_RV_COUNT), 0);
    EXPECT_EQ(Text("coinsByAdButtonText"), "0 of 4 watched");

    // The next ones count toward the next credit, across runs.
    popup->OpenRewardScreen();
    StepFor(world, 0.5);
    WatchOne();
    // `since` has not moved, so this is still the first request: one token of four asks for
    // nothing.
    EXPECT_EQ(Credits(kAdsCredit, since), 1);
    EXPECT_EQ(settings->GetString(K::Prefs::RV_TOKENS), R"(["T-2"])");
    EXPECT_EQ(Text("coinsByAdButtonText"), "1 of 4 watched");
}

// An advert watched to its end says what it counted toward, never that coins came: the pack pays
// only once all its adverts are watched.
TEST_F(PurchaseTest, AWatchedAdvertSaysHowManyOfThePackAreWatched) {
    Start(0);
    popup->OpenRewardScreen();
    StepFor(world, 0.5);
    ASSERT_TRUE(Tap("coinsByAdButton"));
    StepFor(world, 1.1);
    // Gives a readable placeholder when the advert is gone, so a failure shows that instead of
    // crashing.
    auto countdown = [this] {
        engine::Node* n = world.FindNode("AdCountdown");
        return n ? n->GetComponent<engine::Text>()->text : std::string("<no advert>");
    };
    // The token arrives while the advert is still on screen: the reward depends on watching to the
    // end, not on closing.
    ASSERT_TRUE(StepUntil(world, [&] { return CoinCredits::Inst->rewardTokens().size() == 1; }));
    world.Step(kFrame);
    EXPECT_EQ(countdown(), "1 of 4 watched. Close the ad.");
    EXPECT_EQ(Text("coinsByAdButtonText"), "1 of 4 watched");
    EXPECT_EQ(countdown().find("Reward"), std::string::npos);
    ASSERT_TRUE(Tap("AdClose"));
}

TEST_F(PurchaseTest, KeptAdvertsAboveALoweredRequirementAskForTheCreditAtOnce) {
    // Taken before Start(), because the request already leaves while the services are being built.
    uint64_t since = engine::log::NextSeq();
    // For "ads" the price is a number of adverts; for "iap" it is a store product id.
    Start(5, R"([{"coins":"100","priceType":"ads","price":"2"},)"
             R"({"coins":"900","priceType":"iap","price":"ludo_coinpack_1"}])");
    EXPECT_EQ(Credits(R"("type":"ads")", since), 1);
    EXPECT_EQ(Text("coinsByAdButtonText"), "5 of 2 watched");
    Answer({{"type", "ads"}, {"status", "credited"}, {"coins", 100}});
    // The credit takes only the two tokens it was asked for, so three of the five remain. That is
    // still enough for another, yet nothing is sent on the answer itself.
    EXPECT_EQ(Text("coinsByAdButtonText"), "3 of 2 watched");
    EXPECT_EQ(Credits(R"("type":"ads")", since), 1) << "the next credit waits for the next advert";
}

TEST_F(PurchaseTest, TheStorePurchaseAsksForItsCreditWithItsReceipt) {
    Start(0);
    popup->OpenRewardScreen();
    StepFor(world, 0.5);
    uint64_t since = engine::log::NextSeq();
    ASSERT_TRUE(Tap("coinsByIAPButton"));
    ASSERT_TRUE(Tap("StoreBuy"));
    ASSERT_TRUE(StepUntil(world, [&] { return Credits("COINSUPDATE", since) > 0; }));
    std::string sent;
    // Keeps the last matching line when several mention the event.
    for (const auto& l : engine::log::Since(since))
        if (l.text.find("COINSUPDATE") != std::string::npos) sent = l.text;
    // The receipt travels with the request, shown masked in the traffic log.
    EXPECT_NE(
        sent.find(
            R"({"en":"COINSUPDATE","data":{"type":"iap","receipt":"***","purchaseId":"SBX-1"}})"),
        std::string::npos)
        << sent;
    StepFor(world, 0.5);
    EXPECT_EQ(popup->buyCoinsPopup->scale.x, 0);
}

TEST_F(PurchaseTest, ClosingWhileOpeningEndsHidden) {
    Start(0);
    uint64_t since = engine::log::NextSeq();
    popup->OpenRewardScreen();
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Error, "OPEN REWARD:::", since));
    // The background takes its full size at once but starts transparent, so opening shows as a
    // fade.
    EXPECT_EQ(popup->buyCoinsPopupBG->scale.x, 1);
    EXPECT_EQ(popup->buyCoinsPopupBG->alpha, 0);
    // Stops partway through the opening. An opening animation still running after the close would
    // bring the popup back and leave a scale above 0.
    StepFor(world, 0.2);
    popup->CloseRewardScreen();
    StepFor(world, 0.5);
    EXPECT_EQ(popup->buyCoinsPopup->scale.x, 0);
    EXPECT_EQ(popup->buyCoinsPopupBG->scale.x, 0);
    EXPECT_EQ(popup->buyCoinsPopupBG->alpha, 0);
}

TEST_F(PurchaseTest, WithoutAFetchTheOffersStayEmpty) {
    // Start() is not used: only the cloud and the popup exist here, so the popup must also cope
    // without a store, adverts or credits.
    auto cloud = std::make_unique<StubCloud>();
    cloud->fetchSucceeds = false;
    world.persistentRoot().AddChild("FirebaseInfo")->AddComponent<FirebaseInfo>(std::move(cloud));
    BuildBuyCoinsPopup(world.screenRoot());
    StepFor(world, 0.3);
    EXPECT_EQ(Text("coinsByAdtext"), "");
    // An empty product id means there is no offer; no default takes its place.
    EXPECT_EQ(PurchaseController::Inst->buyCoinsProductId, "");
}

}  // namespace
