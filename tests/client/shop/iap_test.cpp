// The store wrapper on the desktop sandbox store: start-up, the three purchase failures, the
// confirm dialog and the signed receipt the game server checks.

#include <gtest/gtest.h>

#include "client/shop/iap_manager.h"
#include "client/shop/sandbox_store.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "shop_fixture.h"

using namespace client;
using namespace shoptest;

namespace {

class IapTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::log::SetConsole(false); }

    void StartStore(bool failInit = false, bool failPurchases = false) {
        auto store = std::make_unique<SandboxStore>(world);
        store->failInit = failInit;
        store->failPurchases = failPurchases;
        store->signingKey = "test-key";
        iap = world.persistentRoot()
                  .AddChild("IAPManager")
                  ->AddComponent<IAPManager>(std::move(store));
        StepFor(world, 0.1);
    }
    bool Tap(const char* name) {
        engine::Node* n = world.FindNode(name);
        return n && n->GetComponent<engine::Button>()->Click();
    }

    SettingsFile settings;
    engine::World world;
    IAPManager* iap = nullptr;
};

TEST_F(IapTest, APurchaseCallsEachListenerOnceWithTheProductAndASignedReceipt) {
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
    world.Step(kFrame);
    EXPECT_EQ(world.FindNode("SandboxStore"), nullptr);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[0].first, "ludo_coinpack_1");
    EXPECT_TRUE(engine::log::Contains("purchased: ludo_coinpack_1", since));
    EXPECT_TRUE(
        engine::log::Contains("sandbox store: purchase of ludo_coinpack_1 consumed", since));

    // "<product>.<purchase>.<hex HMAC-SHA256 over product.purchase>"
    const std::string& receipt = a[0].second;
    const size_t dot1 = receipt.find('.'), dot2 = receipt.find('.', dot1 + 1);
    ASSERT_NE(dot2, std::string::npos);
    const std::string purchaseId = receipt.substr(dot1 + 1, dot2 - dot1 - 1);
    EXPECT_EQ(receipt, SandboxStore::SignReceipt("test-key", "ludo_coinpack_1", purchaseId));
    EXPECT_EQ(receipt.size() - dot2 - 1, 64u);

    // A second purchase gets its own purchase id; a removed listener hears nothing.
    IAPManager::RemoveOnItemPurchaseListener(removed);
    IAPManager::BuyProduct("ludo_coinpack_1");
    EXPECT_TRUE(Tap("StoreBuy"));
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(b.size(), 1u);
    EXPECT_NE(a[1].second, a[0].second);
}

// The known HMAC of the server's receipt format, so both sides agree byte for byte.
TEST(SandboxReceipt, MatchesTheServersSignature) {
    // echo -n "ludo_coinpack_1.P1" | openssl dgst -sha256 -hmac sandbox-store-signing-key
    EXPECT_EQ(SandboxStore::SignReceipt("sandbox-store-signing-key", "ludo_coinpack_1", "P1"),
              "ludo_coinpack_1.P1."
              "122705137728122eaf8aac55b68a2a77d9a5fc065aa91ceb5c79bf47c8a61a2b");
}

TEST_F(IapTest, FailuresOnlyLogAndTellNoListener) {
    int heard = 0;
    struct Case {
        const char* name;
        bool failInit, failPurchase;
        std::string product;
        const char* tap;
        const char* log;
    } cases[] = {
        {"not initialised", true, false, "ludo_coinpack_1", nullptr,
         "BuyProductID FAIL. Not initialized."},
        {"unknown product", false, false, "ludo_coinpack_9", nullptr,
         "BuyProductID: FAIL. Not purchasing product, either is not found or is not available "
         "for purchase"},
        {"cancelled", false, false, "ludo_coinpack_1", "StoreCancel",
         "OnPurchaseFailed: FAIL. Product: 'ludo_coinpack_1', PurchaseFailureReason: "
         "UserCancelled"},
        {"declined", false, true, "ludo_coinpack_1", "StoreBuy",
         "OnPurchaseFailed: FAIL. Product: 'ludo_coinpack_1', PurchaseFailureReason: "
         "PaymentDeclined"},
    };
    for (const auto& c : cases) {
        engine::World w;
        auto store = std::make_unique<SandboxStore>(w);
        store->failInit = c.failInit;
        store->failPurchases = c.failPurchase;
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
        EXPECT_TRUE(engine::log::Contains(c.log, since)) << c.name;
        w.Step(kFrame);
        EXPECT_EQ(w.FindNode("SandboxStore"), nullptr) << c.name;
    }
    EXPECT_EQ(heard, 0);
}

TEST_F(IapTest, ASecondCopyDestroysItself) {
    StartStore();
    world.persistentRoot()
        .AddChild("IAPManager")
        ->AddComponent<IAPManager>(std::make_unique<SandboxStore>(world));
    world.Step(kFrame);
    EXPECT_EQ(IAPManager::instance, iap);
    EXPECT_EQ(world.persistentRoot().ChildCount(), 2u);  // the first and the store's layer
}

}  // namespace
