#pragma once

// The phone's app-store purchase service behind IAPManager: consumable products, their localised
// prices, the purchase flow and its callbacks. Callbacks arrive on the frame thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace client {

enum class ProductType { Consumable, NonConsumable };

struct StoreProduct {
    std::string id;
    std::string storeSpecificId;
    std::string title;
    std::string localizedPriceString;
    bool availableToPurchase = false;
};

struct StorePurchase {
    std::string productId;
    std::string receipt;        // signed by the store; the game server checks it
    std::string transactionId;  // the store's id of this purchase
};

// Complete: the store finishes (consumes) the purchase now. Pending: it stays open until
// ConfirmPendingPurchase, and the store hands it over again until then.
enum class PurchaseProcessingResult { Complete, Pending };

class StoreListener {
  public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized() = 0;
    virtual void OnInitializeFailed(const std::string& reason) = 0;
    virtual PurchaseProcessingResult ProcessPurchase(const StorePurchase& purchase) = 0;
    virtual void OnPurchaseFailed(const StoreProduct& product, const std::string& reason) = 0;
};

class StoreService {
  public:
    virtual ~StoreService() = default;
    // The store's own services layer; `done(false)` on failure.
    virtual void InitializeServices(const std::string& environment,
                                    std::function<void(bool ok)> done) = 0;
    virtual void Initialize(const std::vector<std::pair<std::string, ProductType>>& products,
                            StoreListener* listener) = 0;
    // Known once initialised; null for an id the store does not sell.
    virtual const StoreProduct* FindProduct(const std::string& id) const = 0;
    // `accountId` ties the purchase to the buyer's account (the store's obfuscated account id).
    virtual void InitiatePurchase(const std::string& productId, const std::string& accountId) = 0;
    // Finishes (consumes) a purchase left pending.
    virtual void ConfirmPendingPurchase(const std::string& productId,
                                        const std::string& transactionId) = 0;
    // Hands every purchase of the account that is not finished yet to the listener's
    // ProcessPurchase again (a purchase whose answer never reached the app included).
    virtual void RestorePendingPurchases(const std::string& accountId) = 0;
};

// The store of this build (the desktop sandbox here).
std::unique_ptr<StoreService> MakeStoreService();

}  // namespace client
