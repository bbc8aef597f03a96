#pragma once

// The desktop sandbox of the app store. It sells "ludo_coinpack_1" at a price shown in the local
// currency and asks for confirmation in its dialog "SandboxStore" (buttons "StoreBuy" and
// "StoreCancel"). Like a real store, it completes the purchase on the store's side: the sandbox
// store service of the reference server ("/sandbox/store/purchase" on its configuration port)
// signs the receipt, which the game server checks with the store's public key. The client holds
// no key. Like a real store, the service keeps each purchase until the app finishes it and hands
// the unfinished ones over again when asked. LUDO_SANDBOX_STORE_FAIL=init or =purchase makes the
// initialisation or every purchase fail.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "client/shop/store_service.h"

namespace engine {
class Node;
class World;
}  // namespace engine

namespace client {

class SandboxStore : public StoreService {
  public:
    explicit SandboxStore(engine::World& world);
    ~SandboxStore() override;

    void InitializeServices(const std::string& environment,
                            std::function<void(bool)> done) override;
    void Initialize(const std::vector<std::pair<std::string, ProductType>>& products,
                    StoreListener* listener) override;
    const StoreProduct* FindProduct(const std::string& id) const override;
    void InitiatePurchase(const std::string& productId, const std::string& accountId) override;
    void ConfirmPendingPurchase(const std::string& productId,
                                const std::string& transactionId) override;
    void RestorePendingPurchases(const std::string& accountId) override;

    // A price in the currency and number style of `locale` ("en_IN": "₹79.00").
    static std::string LocalPrice(double amount, const char* currency, const char* locale);

    bool failInit = false;
    bool failPurchases = false;
    // The store service's address (tests point it elsewhere): "<serviceUrl>/purchase" buys,
    // "/purchases" lists the unfinished ones, "/finish" finishes one.
    std::string serviceUrl;
    bool purchaseInFlight() const { return inFlight_; }

  private:
    struct Offer {
        std::string title;
        double price;
    };
    void ShowDialog(const StoreProduct& product);
    void Answer(bool buy);
    void Complete(const std::string& productId, const std::string& body, bool failed);
    engine::Node& Layer();

    engine::World& world_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::map<std::string, Offer> catalogue_;
    std::map<std::string, StoreProduct> products_;
    StoreListener* listener_ = nullptr;
    std::string pendingProduct_;
    std::string account_;
    // Purchases finished from here whose finish the service has not refused: a list of unfinished
    // ones asked for meanwhile can still name them, and they are not handed over again.
    std::set<std::string> finished_;
    bool inFlight_ = false;
    engine::Node* dialog_ = nullptr;
};

}  // namespace client
