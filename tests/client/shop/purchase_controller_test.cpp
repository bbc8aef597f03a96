// The buy-coins popup: the offers from "shop_coin_config", the count of watched adverts across
// runs, the credits it asks the server for, and its opening and closing.

#include <gtest/gtest.h>

#include "client/core/gs.h"
#include "client/core/k.h"
#include "client/net/dedor_socket_connection.h"
#include "client/net/socket_event_manager.h"
#include "client/services/firebase_info.h"
#include "client/shop/ads.h"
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

const char* kAdsCredit = R"(Send : </color>{"en":"COINSUPDATE","data":{"type":"ads"}})";

class PurchaseTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::log::SetConsole(false); }

    // The services, then the popup on a lobby screen.
    void Start(int storedCount, const std::string& offers = "") {
        settings->SetInt(K::Prefs::COINS_RV_COUNT, storedCount);
        CreateGlobalState(world);
        CreateSocketEventManager(world);
        // Unconnected: a request is logged on the traffic line and goes nowhere.
        world.persistentRoot().AddChild("Connection")->AddComponent<DEDORSocketConnection>();
        auto cloud = std::make_unique<StubCloud>();
        if (!offers.empty()) cloud->active[K::RemoteConfig::shop_coin_config] = offers;
        engine::Node& keep = world.persistentRoot();
        keep.AddChild("FirebaseInfo")->AddComponent<FirebaseInfo>(std::move(cloud));
        auto store = std::make_unique<SandboxStore>(world);
        store->signingKey = "k";
        keep.AddChild("IAPManager")->AddComponent<IAPManager>(std::move(store));
        auto ads = std::make_unique<SandboxAdService>(world);
        sandbox = ads.get();
        sandbox->loadSeconds = 0.1;
        sandbox->rewardSeconds = 1;
        keep.AddChild("Ads")->AddComponent<Ads>(std::move(ads));
        StepFor(world, 0.3);

        BuildBuyCoinsPopup(world.screenRoot());
        popup = PurchaseController::Inst;
        world.Step(kFrame);
    }
    std::string Text(const char* name) {
        return world.FindNode(name)->GetComponent<engine::Text>()->text;
    }
    bool Tap(const char* name) {
        engine::Node* n = world.FindNode(name);
        return n && n->GetComponent<engine::Button>()->Click();
    }
    // Watches one rewarded advert to its end from the popup's button.
    void WatchOne() {
        ASSERT_TRUE(Tap("coinsByAdButton"));
        StepFor(world, 1.1);
        ASSERT_TRUE(Tap("AdClose"));
        StepFor(world, 0.2);
    }
    int Credits(const char* line, uint64_t since) {
        int n = 0;
        for (const auto& l : engine::log::Since(since)) n += l.text.find(line) != std::string::npos;
        return n;
    }

    SettingsFile settings;
    engine::World world;
    SandboxAdService* sandbox = nullptr;
    PurchaseController* popup = nullptr;
};

TEST_F(PurchaseTest, OffersComeFromTheRemoteValueAndTheStore) {
    Start(2);
    EXPECT_EQ(Text("coinsByAdtext"), "5000");
    EXPECT_EQ(Text("coinsByAdButtonText"), "2/4");
    EXPECT_EQ(Text("coinsByIAPText"), "15000");
    EXPECT_EQ(Text("coinsByIAPButtonText"), "\u20b979.00");
    EXPECT_EQ(popup->buyCoinsProductId, "ludo_coinpack_1");
    EXPECT_TRUE(popup->coinsByAdButton->interactable);
}

TEST_F(PurchaseTest, TheFourthAdvertCreditsOnceClosesThePopupAndStartsAgainAtZero) {
    Start(3);
    popup->OpenRewardScreen();
    StepFor(world, 0.5);
    uint64_t since = engine::log::NextSeq();
    WatchOne();
    EXPECT_EQ(Credits(kAdsCredit, since), 1);
    EXPECT_EQ(settings->GetInt(K::Prefs::COINS_RV_COUNT), 0);
    EXPECT_EQ(Text("coinsByAdButtonText"), "0/4");
    StepFor(world, 0.5);
    EXPECT_EQ(popup->buyCoinsPopup->scale.x, 0);
    EXPECT_EQ(popup->buyCoinsPopupBG->scale.x, 0);

    // The next ones count toward the next credit, across runs.
    popup->OpenRewardScreen();
    StepFor(world, 0.5);
    WatchOne();
    EXPECT_EQ(Credits(kAdsCredit, since), 1);
    EXPECT_EQ(settings->GetInt(K::Prefs::COINS_RV_COUNT), 1);
    EXPECT_EQ(Text("coinsByAdButtonText"), "1/4");
}

TEST_F(PurchaseTest, AStoredCountAboveALoweredRequirementCreditsOnTheNextAdvert) {
    Start(5, R"([{"coins":"100","priceType":"ads","price":"2"},)"
             R"({"coins":"900","priceType":"iap","price":"ludo_coinpack_1"}])");
    EXPECT_EQ(Text("coinsByAdButtonText"), "5/2");
    popup->OpenRewardScreen();
    StepFor(world, 0.5);
    uint64_t since = engine::log::NextSeq();
    WatchOne();
    EXPECT_EQ(Credits(kAdsCredit, since), 1);
    EXPECT_EQ(Text("coinsByAdButtonText"), "0/2");
}

TEST_F(PurchaseTest, TheStorePurchaseCreditsWithItsReceiptAndOtherProductsSendNothing) {
    Start(0);
    popup->OpenRewardScreen();
    StepFor(world, 0.5);
    uint64_t since = engine::log::NextSeq();
    ASSERT_TRUE(Tap("coinsByIAPButton"));
    ASSERT_TRUE(Tap("StoreBuy"));
    std::string sent;
    for (const auto& l : engine::log::Since(since))
        if (l.text.find("COINSUPDATE") != std::string::npos) sent = l.text;
    // The receipt travels with the request (its signature is checked in SandboxReceipt); the
    // traffic log shows it masked.
    EXPECT_NE(sent.find(R"({"en":"COINSUPDATE","data":{"type":"iap","receipt":"***"}})"),
              std::string::npos)
        << sent;
    EXPECT_EQ(sent.find("ludo_coinpack_1."), std::string::npos) << sent;
    StepFor(world, 0.5);
    EXPECT_EQ(popup->buyCoinsPopup->scale.x, 0);

    // A purchase of another product, announced by the store, asks for nothing.
    since = engine::log::NextSeq();
    IAPManager::instance->ProcessPurchase({"ludo_other", "x.y.z"});
    EXPECT_EQ(Credits("COINSUPDATE", since), 0);
}

TEST_F(PurchaseTest, ClosingWhileOpeningEndsHidden) {
    Start(0);
    uint64_t since = engine::log::NextSeq();
    popup->OpenRewardScreen();
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Error, "OPEN REWARD:::", since));
    EXPECT_EQ(popup->buyCoinsPopupBG->scale.x, 1);
    EXPECT_EQ(popup->buyCoinsPopupBG->alpha, 0);
    StepFor(world, 0.2);
    popup->CloseRewardScreen();
    StepFor(world, 0.5);
    EXPECT_EQ(popup->buyCoinsPopup->scale.x, 0);
    EXPECT_EQ(popup->buyCoinsPopupBG->scale.x, 0);
    EXPECT_EQ(popup->buyCoinsPopupBG->alpha, 0);
}

TEST_F(PurchaseTest, WithoutAFetchTheOffersStayEmpty) {
    settings->SetInt(K::Prefs::COINS_RV_COUNT, 0);
    auto cloud = std::make_unique<StubCloud>();
    cloud->fetchSucceeds = false;
    world.persistentRoot().AddChild("FirebaseInfo")->AddComponent<FirebaseInfo>(std::move(cloud));
    BuildBuyCoinsPopup(world.screenRoot());
    StepFor(world, 0.3);
    EXPECT_EQ(Text("coinsByAdtext"), "");
    EXPECT_EQ(PurchaseController::Inst->buyCoinsProductId, "");
}

}  // namespace
