#pragma once

// The desktop sandbox of the app store. It sells "ludo_coinpack_1" at a price shown in the local
// currency, asks for confirmation in its dialog "SandboxStore" (buttons "StoreBuy" and
// "StoreCancel") and hands each purchase a receipt "<productId>.<purchaseId>.<hex HMAC-SHA256>",
// signed over "<productId>.<purchaseId>" with the sandbox store's signing key, which the game
// server checks before it credits coins. The key comes from the environment (LUDO_STORE_KEY) and
// defaults to the sandbox's published test key. LUDO_SANDBOX_STORE_FAIL=init or =purchase makes
// the initialisation or every purchase fail.

#include <map>
#include <memory>
#include <string>

#include "client/shop/store_service.h"

namespace engine {
class Node;
class World;
}  // namespace engine

namespace client {

class SandboxStore : public StoreService {
  public:
    static constexpr const char* kDefaultSigningKey = "sandbox-store-signing-key";

    explicit SandboxStore(engine::World& world);
    ~SandboxStore() override;

    void InitializeServices(const std::string& environment,
                            std::function<void(bool)> done) override;
    void Initialize(const std::vector<std::pair<std::string, ProductType>>& products,
                    StoreListener* listener) override;
    const StoreProduct* FindProduct(const std::string& id) const override;
    void InitiatePurchase(const std::string& productId) override;

    // The receipt of a purchase, as the store signs it.
    static std::string SignReceipt(const std::string& key, const std::string& productId,
                                   const std::string& purchaseId);
    // A price in the currency and number style of `locale` ("en_IN": "₹79.00").
    static std::string LocalPrice(double amount, const char* currency, const char* locale);

    bool failInit = false;
    bool failPurchases = false;
    std::string signingKey;

  private:
    struct Offer {
        std::string title;
        double price;
    };
    void ShowDialog(const StoreProduct& product);
    void Answer(bool buy);
    engine::Node& Layer();

    engine::World& world_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::map<std::string, Offer> catalogue_;
    std::map<std::string, StoreProduct> products_;
    StoreListener* listener_ = nullptr;
    std::string pendingProduct_;
    engine::Node* dialog_ = nullptr;
};

}  // namespace client
