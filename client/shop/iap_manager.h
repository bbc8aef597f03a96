#pragma once

// IAPManager: the app-store wrapper. Registers the coin product as a consumable, starts purchases
// and tells its listeners of every purchase the store confirms (product id, receipt). A confirmed
// purchase is kept pending (CoinCredits) and finished in the store only once the game server has
// credited it (ConfirmPendingPurchase). Lives on a persistent node for the whole run; a later copy
// destroys itself.
//
//   int id = IAPManager::AddOnItemPurchaseListener([](const std::string& product,
//                                                     const std::string& receipt) { ... });
//   IAPManager::BuyProduct("ludo_coinpack_1");
//   std::string price = IAPManager::GetProductLocalPrice("ludo_coinpack_1");  // "0" until ready

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/services/listener_list.h"
#include "client/shop/store_service.h"
#include "engine/component.h"

namespace client {

class IAPManager : public engine::Component, public StoreListener {
  public:
    // `store`: none takes the build's (MakeStoreService()).
    explicit IAPManager(std::unique_ptr<StoreService> store = nullptr);
    ~IAPManager() override;

    static IAPManager* instance;

    static int AddOnItemPurchaseListener(
        std::function<void(const std::string& productId, const std::string& receipt)> listener);
    static void RemoveOnItemPurchaseListener(int id);
    static void BuyProduct(const std::string& productId);
    static std::string GetProductLocalPrice(const std::string& productId);
    // Asks the store for the account's purchases not finished yet; each comes to ProcessPurchase.
    static void RestorePendingPurchases(const std::string& accountId);
    // Finishes (consumes) a purchase the server has settled.
    static void ConfirmPendingPurchase(const std::string& productId,
                                       const std::string& transactionId);

    const std::vector<std::string> iapPacks{"ludo_coinpack_1"};

    bool IsInitialized() const { return storeController != nullptr && extensionsReady_; }

    // Store callbacks.
    void OnInitialized() override;
    void OnInitializeFailed(const std::string& reason) override;
    PurchaseProcessingResult ProcessPurchase(const StorePurchase& purchase) override;
    void OnPurchaseFailed(const StoreProduct& product, const std::string& reason) override;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void StartUp();
    void InitializePurchasing();

    std::unique_ptr<StoreService> store_;
    StoreService* storeController = nullptr;  // set when the store reports success
    bool extensionsReady_ = false;
    bool initializing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    ListenerList<const std::string&, const std::string&> OnItemPurchased;
};

}  // namespace client
