/*
 * Carries store purchases from start-up to their hand-over for crediting. Start brings up the
 * store's services layer, whose answer leads to InitializePurchasing, and OnInitialized then sets
 * the controller through which products are found and bought. A purchase the store reports goes to
 * CoinCredits and stays pending, until CoinCredits calls ConfirmPendingPurchase once the server's
 * answer has settled it.
 */
#include "client/shop/iap_manager.h"

#include <memory>

#include "client/core/gs.h"
#include "client/shop/coin_credits.h"
#include "engine/log.h"
#include "engine/node.h"

namespace client {

IAPManager* IAPManager::instance = nullptr;

IAPManager::IAPManager(std::unique_ptr<StoreService> store) : store_(std::move(store)) {}

IAPManager::~IAPManager() {
    ReleaseInstance(instance, this);
}

void IAPManager::Awake() {
    if (!engine::KeepFirstInstance(instance, this)) return;
    node()->DontDestroyOnLoad();
    if (!store_) store_ = MakeStoreService();
}

void IAPManager::Start() {
    // Awake may have turned this copy down, so only the live instance starts the store.
    if (instance == this && store_) StartUp();
}

void IAPManager::OnDestroy() {
    ReleaseInstance(instance, this);
}

void IAPManager::StartUp() {
    // The store's services layer first; the store itself starts when it answers, without holding
    // up a frame.
    store_->InitializeServices("production", [this, alive = std::weak_ptr<bool>(alive_)](bool ok) {
        // The answer can arrive after this object is gone. The weak pointer has then expired, and
        // returning here keeps the callback from touching its members.
        if (alive.expired()) return;
        // The store works without its services layer; a failure here changes nothing.
        if (!ok) engine::log::Info("store services layer failed to start");
        if (!storeController) InitializePurchasing();
    });
}

void IAPManager::InitializePurchasing() {
    // initializing_ blocks a second request while the first is unanswered. Both outcomes clear it,
    // so a new attempt is possible after a failure.
    if (IsInitialized() || initializing_) return;
    std::vector<std::pair<std::string, ProductType>> products;
    for (const auto& id : iapPacks) products.emplace_back(id, ProductType::Consumable);
    // Set before the call: if the store answered inside Initialize, setting it afterwards would
    // leave it stuck at true.
    initializing_ = true;
    store_->Initialize(products, this);
}

void IAPManager::OnInitialized() {
    initializing_ = false;
    // A second pointer to the same store, set only on success; store_ remains the owner.
    storeController = store_.get();
    extensionsReady_ = true;  // the platform's store extensions come with the controller
    engine::log::Info("IAPInitialised: PASS");
}

void IAPManager::OnInitializeFailed(const std::string& reason) {
    initializing_ = false;
    engine::log::Info("OnInitializeFailed InitializationFailureReason:{}", reason);
}

// If the store reports the same transaction again while it is still kept, AddPurchase does not
// store it twice but does send its credit request again. Listeners are told here, before the
// server has credited anything, so they must not take the event as proof of payment in coins.
PurchaseProcessingResult IAPManager::ProcessPurchase(const StorePurchase& purchase) {
    engine::log::Info("purchased: {}", purchase.productId);
    // Pending until the server acknowledges its credit: stored before anything is sent.
    if (CoinCredits::Inst)
        CoinCredits::Inst->AddPurchase(
            {purchase.productId, purchase.transactionId, purchase.receipt});
    else
        engine::log::Error("purchase {} of {} not recorded: no CoinCredits", purchase.transactionId,
                           purchase.productId);
    OnItemPurchased.Invoke(purchase.productId, purchase.receipt);
    return PurchaseProcessingResult::Pending;
}

// Only logs: a failed purchase never reached CoinCredits through this class, so there is nothing
// to undo.
void IAPManager::OnPurchaseFailed(const StoreProduct& product, const std::string& reason) {
    engine::log::Info("OnPurchaseFailed: FAIL. Product: '{}', PurchaseFailureReason: {}",
                      product.storeSpecificId, reason);
}

int IAPManager::AddOnItemPurchaseListener(
    std::function<void(const std::string&, const std::string&)> listener) {
    return instance ? instance->OnItemPurchased.Add(std::move(listener)) : 0;
}

void IAPManager::RemoveOnItemPurchaseListener(int id) {
    if (instance) instance->OnItemPurchased.Remove(id);
}

// Only starts the purchase. The outcome comes later through ProcessPurchase or OnPurchaseFailed,
// and the early returns here raise neither.
void IAPManager::BuyProduct(const std::string& productId) {
    if (!instance || !instance->IsInitialized()) {
        engine::log::Info("BuyProductID FAIL. Not initialized.");
        return;
    }
    const StoreProduct* product = instance->storeController->FindProduct(productId);
    if (!product || !product->availableToPurchase) {
        engine::log::Info(
            "BuyProductID: FAIL. Not purchasing product, either is not found or is not available "
            "for purchase");
        return;
    }
    engine::log::Info("Purchasing product asychronously: '{}'", product->id);
    instance->storeController->InitiatePurchase(product->id, GS::Inst ? GS::Inst->userinfo.ID : "");
}

// A call before the store is initialized is dropped, not queued, so the caller has to repeat it.
void IAPManager::RestorePendingPurchases(const std::string& accountId) {
    if (instance && instance->IsInitialized())
        instance->storeController->RestorePendingPurchases(accountId);
}

void IAPManager::ConfirmPendingPurchase(const std::string& productId,
                                        const std::string& transactionId) {
    // Needs only the store object, not the controller, so a confirmation is passed on even while
    // initialization is unfinished.
    if (instance && instance->store_)
        instance->store_->ConfirmPendingPurchase(productId, transactionId);
}

// The text "0" stands both for a store that is not ready and for an unknown product, so callers
// cannot tell the two apart.
std::string IAPManager::GetProductLocalPrice(const std::string& productId) {
    if (!instance || !instance->IsInitialized()) return "0";
    const StoreProduct* product = instance->storeController->FindProduct(productId);
    return product ? product->localizedPriceString : "0";
}

}  // namespace client
