// The store wrapper on the desktop sandbox store: start-up, the purchase failures, the confirm
// dialog, the receipt the store's side signs, and a purchase left pending until the game server
// has credited it.

#include <gtest/gtest.h>

#include "client/core/alert_popup.h"
#include "client/core/k.h"
#include "client/shop/coin_credits.h"
#include "client/shop/iap_manager.h"
#include "client/shop/sandbox_store.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "shop_fixture.h"

using namespace client;
using namespace shoptest;

namespace {

// Drives the static IAPManager calls against a SandboxStore that talks to a fake store service
// over local HTTP. A purchase goes from BuyProduct to the dialog, then to the service, and returns
// as a receipt handed to the listeners and kept by CoinCredits until it is settled. StartStore()
// must come before any purchase, and a test has to step the world for anything to move on. Waits
// for the service use StepUntil, since its answers arrive in real time and not after a fixed
// number of frames.
class IapTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::log::SetConsole(false); }

    void StartStore(bool failInit = false, bool failPurchases = false) {
        world.persistentRoot().AddChild("CoinCredits")->AddComponent<CoinCredits>();
        auto store = std::make_unique<SandboxStore>(world);
        // Set before the store is handed over, because start-up begins with the component and
        // would otherwise miss them.
        store->failInit = failInit;
        store->failPurchases = failPurchases;
        store->serviceUrl = sandbox.StoreUrl();
        // A plain pointer taken before the move. The IAPManager component receives the store, so
        // the pointer is good only as long as that component lives.
        sandboxStore = store.get();
        iap = world.persistentRoot()
                  .AddChild("IAPManager")
                  ->AddComponent<IAPManager>(std::move(store));
        // Gives the store the frames it needs to finish starting; products have no price until
        // then.
        StepFor(world, 0.1);
    }
    // False both when the button is absent and when the click is refused, so a test can also use
    // it to learn whether a dialog is open.
    bool Tap(const char* name) {
        engine::Node* n = world.FindNode(name);
        return n && n->GetComponent<engine::Button>()->Click();
    }
    // Buys through the dialog and waits for the store's side to answer.
    void BuyOne() {
        // A failed ASSERT leaves only this helper, and the calling test goes on. That is why the
        // caller checks the listener's count afterwards.
        IAPManager::BuyProduct("ludo_coinpack_1");
        ASSERT_TRUE(Tap("StoreBuy"));
        ASSERT_TRUE(StepUntil(world, [&] { return !sandboxStore->purchaseInFlight(); }));
    }

    // Members are destroyed from the last to the first, so the world with its store goes while the
    // settings and the service are still there.
    FakeSandbox sandbox;
    SettingsFile settings;
    engine::World world;
    SandboxStore* sandboxStore = nullptr;
    IAPManager* iap = nullptr;
};

TEST_F(IapTest, APurchaseGetsTheStoresReceiptAndStaysPendingUntilConfirmed) {
    // Asked before any store exists: the static call answers "0" instead of needing an instance.
    EXPECT_EQ(IAPManager::GetProductLocalPrice("ludo_coinpack_1"), "0");
    uint64_t since = engine::log::NextSeq();
    StartStore();
    EXPECT_TRUE(engine::log::Contains("IAPInitialised: PASS", since));
    EXPECT_EQ(IAPManager::GetProductLocalPrice("ludo_coinpack_1"), "\u20b979.00");

    std::vector<std::pair<std::string, std::string>> a, b;
    IAPManager::AddOnItemPurchaseListener(
        [&](const std::string& p, const std::string& r) { a.emplace_back(p, r); });
    int removed = IAPManager::AddOnItemPurchaseListener(
        [&](const std::string& p, const std::string& r) { b.emplace_back(p, r); });

    IAPManager::BuyProduct("ludo_coinpack_1");
    EXPECT_TRUE(
        engine::log::Contains("Purchasing product asychronously: 'ludo_coinpack_1'", since));
    ASSERT_NE(world.FindNode("SandboxStore"), nullptr);
    EXPECT_TRUE(a.empty()) << "nothing is bought before the player confirms";
    EXPECT_TRUE(Tap("StoreBuy"));
    // The dialog is removed by the next frame, not within the click.
    world.Step(kFrame);
    EXPECT_EQ(world.FindNode("SandboxStore"), nullptr);
    ASSERT_TRUE(StepUntil(world, [&] { return !a.empty(); }));
    ASSERT_EQ(b.size(), 1u);
    // Both listeners hear of the one purchase with the same product and receipt.
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[0], std::make_pair(std::string("ludo_coinpack_1"), std::string("R-1")));
    // This test sets no account, and the field is then sent empty rather than left out.
    EXPECT_EQ(sandbox.http().Requests()[0].body, "account=&productId=ludo_coinpack_1");
    EXPECT_TRUE(engine::log::Contains("purchased: ludo_coinpack_1", since));

    // Pending, stored, and not finished in the store until the server's credit is confirmed.
    EXPECT_TRUE(
        engine::log::Contains("sandbox store: purchase SBX-1 of ludo_coinpack_1 pending", since));
    EXPECT_FALSE(engine::log::Contains("consumed", since));
    EXPECT_NE(settings->GetString(K::Prefs::PENDING_PURCHASES).find("SBX-1"), std::string::npos);
    // Called directly here, without a server answer going through CoinCredits. It finishes the
    // purchase in the store only.
    IAPManager::ConfirmPendingPurchase("ludo_coinpack_1", "SBX-1");
    EXPECT_TRUE(
        engine::log::Contains("sandbox store: purchase SBX-1 of ludo_coinpack_1 consumed", since));

    // A second purchase gets its own receipt; a removed listener hears nothing.
    IAPManager::RemoveOnItemPurchaseListener(removed);
    BuyOne();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(a[1].second, "R-2");
    // Both purchases are still waiting for a credit, SBX-1 included: finishing it in the store did
    // not take it off this list.
    EXPECT_EQ(CoinCredits::Inst->pending().size(), 2u);
}

TEST_F(IapTest, PurchasesTheStoreStillHoldsAreHandedOverAgainAndFinishedThere) {
    StartStore();
    std::vector<std::string> heard;
    IAPManager::AddOnItemPurchaseListener(
        [&](const std::string&, const std::string& r) { heard.push_back(r); });
    // Bought in a run killed before the store's answer arrived: the store still has it.
    sandbox.SetUnfinished(
        R"([{"productId":"ludo_coinpack_1","purchaseId":"SBX-7","receipt":"R-7"},)"
        R"({"productId":"ludo_other","purchaseId":"SBX-8","receipt":"R-8"}])");
    // The count of one list request further down proves that this call sent nothing.
    IAPManager::RestorePendingPurchases("");  // nobody signed in: nothing to ask
    // The store lists an account's purchases to the holder of its token only.
    settings->SetString("UAT", "tok-1");
    IAPManager::RestorePendingPurchases("u1");
    ASSERT_TRUE(StepUntil(world, [&] { return !heard.empty(); }));
    EXPECT_EQ(sandbox.http().Requests().back().body, "account=u1&at=tok-1");
    // The extra frames give SBX-8 time to turn up wrongly. Its product is not in this store's
    // catalogue, so only R-7 may be heard.
    StepFor(world, 0.1);
    EXPECT_EQ(heard, std::vector<std::string>{"R-7"}) << "only products this store sells";
    ASSERT_EQ(CoinCredits::Inst->pending().size(), 1u);
    EXPECT_EQ(CoinCredits::Inst->pending()[0].purchaseId, "SBX-7");
    EXPECT_EQ(sandbox.http().Count("/sandbox/store/purchases"), 1);

    IAPManager::ConfirmPendingPurchase("ludo_coinpack_1", "SBX-7");
    // The finish is a request of its own, so it has to be waited for before its body can be read.
    ASSERT_TRUE(
        StepUntil(world, [&] { return sandbox.http().Count("/sandbox/store/finish") == 1; }));
    EXPECT_EQ(sandbox.http().Requests().back().body, "account=&at=tok-1&purchaseId=SBX-7");

    // A list asked for while the finish was on its way still names it: not handed over again.
    // A finish the service refused leaves it to the next list.
    sandbox.SetUnfinished(
        R"([{"productId":"ludo_coinpack_1","purchaseId":"SBX-7","receipt":"R-7"},)"
        R"({"productId":"ludo_coinpack_1","purchaseId":"SBX-9","receipt":"R-9"}])");
    // SBX-7 was finished from this side, and the store remembers that even though the list still
    // names it. Only R-9 is new, which takes the count from one to two.
    IAPManager::RestorePendingPurchases("u1");
    ASSERT_TRUE(StepUntil(world, [&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"R-7", "R-9"}));
    uint64_t since = engine::log::NextSeq();
    // With the service down the finish of SBX-9 fails, so it does not count as finished. The next
    // list hands it over again and R-9 is heard a second time.
    sandbox.down = true;
    IAPManager::ConfirmPendingPurchase("ludo_coinpack_1", "SBX-9");
    ASSERT_TRUE(StepUntil(
        world, [&] { return engine::log::Contains("purchase SBX-9 not finished there", since); }));
    sandbox.down = false;
    IAPManager::RestorePendingPurchases("u1");
    ASSERT_TRUE(StepUntil(world, [&] { return heard.size() == 3; }));
    EXPECT_EQ(heard.back(), "R-9");
}

TEST_F(IapTest, TheAccountTokenNeverGoesInClearToAnotherHost) {
    StartStore();
    settings->SetString("UAT", "tok-1");
    AlertPopUP* alert = world.persistentRoot().AddChild("AlertPopUP")->AddComponent<AlertPopUP>();
    // Hidden by hand first, so that full scale at the end can only mean the popup was opened by
    // the blocked request.
    alert->node()->scale = engine::Vec3::Zero();
    // The same store service, named by an address that is not this device's.
    sandboxStore->serviceUrl =
        "http://192.0.2.1:" + std::to_string(sandbox.http().port()) + "/sandbox/store";
    uint64_t since = engine::log::NextSeq();
    IAPManager::RestorePendingPurchases("u1");
    IAPManager::ConfirmPendingPurchase("ludo_coinpack_1", "SBX-7");
    StepFor(world, 0.3);
    EXPECT_EQ(sandbox.http().Count("/sandbox/store/purchases"), 0);
    EXPECT_EQ(sandbox.http().Count("/sandbox/store/finish"), 0);
    EXPECT_TRUE(engine::log::Contains(
        "Request sandbox store /purchases not sent: it carries the account token, and 192.0.2.1 "
        "is reached without encryption (http)",
        since));
    EXPECT_EQ(alert->node()->scale, engine::Vec3::One());
}

TEST_F(IapTest, FailuresOnlyLogAndTellNoListener) {
    int heard = 0;
    // Each row is one way to fail. A null `tap` means the purchase ends before a dialog opens;
    // otherwise it names the button to press. `log` is the text that must appear.
    struct Case {
        const char* name;
        bool failInit, failPurchase, storeDown;
        std::string product;
        const char* tap;
        const char* log;
    } cases[] = {
        {"not initialised", true, false, false, "ludo_coinpack_1", nullptr,
         "BuyProductID FAIL. Not initialized."},
        {"unknown product", false, false, false, "ludo_coinpack_9", nullptr,
         "BuyProductID: FAIL. Not purchasing product, either is not found or is not available "
         "for purchase"},
        {"cancelled", false, false, false, "ludo_coinpack_1", "StoreCancel",
         "OnPurchaseFailed: FAIL. Product: 'ludo_coinpack_1', PurchaseFailureReason: "
         "UserCancelled"},
        {"declined", false, true, false, "ludo_coinpack_1", "StoreBuy",
         "OnPurchaseFailed: FAIL. Product: 'ludo_coinpack_1', PurchaseFailureReason: "
         "PaymentDeclined"},
        {"store's side down", false, false, true, "ludo_coinpack_1", "StoreBuy",
         "OnPurchaseFailed: FAIL. Product: 'ludo_coinpack_1', PurchaseFailureReason: "
         "PurchasingUnavailable"},
    };
    for (const auto& c : cases) {
        // A world per case, destroyed at the end of the pass together with its store wrapper. A
        // wrapper left alive would make the next one destroy itself.
        engine::World w;
        // Assigned in every pass, so a case that needs the service finds it up again.
        sandbox.down = c.storeDown;
        auto store = std::make_unique<SandboxStore>(w);
        store->failInit = c.failInit;
        store->failPurchases = c.failPurchase;
        store->serviceUrl = sandbox.StoreUrl();
        // Marked before the component is added, because a failed start is logged while the store
        // starts.
        uint64_t since = engine::log::NextSeq();
        w.persistentRoot().AddChild("IAPManager")->AddComponent<IAPManager>(std::move(store));
        StepFor(w, 0.1);
        if (c.failInit) {
            EXPECT_TRUE(engine::log::Contains(
                "OnInitializeFailed InitializationFailureReason:PurchasingUnavailable", since));
            EXPECT_EQ(IAPManager::GetProductLocalPrice("ludo_coinpack_1"), "0");
        }
        IAPManager::AddOnItemPurchaseListener([&](auto&, auto&) { ++heard; });
        IAPManager::BuyProduct(c.product);
        if (c.tap) {
            engine::Node* n = w.FindNode(c.tap);
            ASSERT_NE(n, nullptr) << c.name;
            EXPECT_TRUE(n->GetComponent<engine::Button>()->Click());
        }
        // Some failures are logged at once, while the one with the service down needs its request
        // to fail first, so every case waits in the same way.
        EXPECT_TRUE(StepUntil(w, [&] { return engine::log::Contains(c.log, since); })) << c.name;
        w.Step(kFrame);
        EXPECT_EQ(w.FindNode("SandboxStore"), nullptr) << c.name;
    }
    // One counter serves all five cases, so a single call to any listener fails the test.
    EXPECT_EQ(heard, 0);
}

TEST_F(IapTest, ASecondCopyDestroysItself) {
    StartStore();
    world.persistentRoot()
        .AddChild("IAPManager")
        ->AddComponent<IAPManager>(std::make_unique<SandboxStore>(world));
    // The second copy is removed during a frame, so the count below is read only after one.
    world.Step(kFrame);
    // The first wrapper stays the shared instance; the later one must not replace it, even for a
    // moment that lasts past this frame.
    EXPECT_EQ(IAPManager::instance, iap);
    // The credits, the first store wrapper and the store's layer.
    EXPECT_EQ(world.persistentRoot().ChildCount(), 3u);
}

}  // namespace
