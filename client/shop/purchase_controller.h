#pragma once

// PurchaseController: the buy-coins popup the server's "ERROR" opens. Two offers from the remote
// "shop_coin_config": watch a number of rewarded adverts for a credit ("COINSUPDATE" "ads", with
// the adverts' reward tokens), or buy the coin product in the store ("COINSUPDATE" "iap", with the
// store's receipt). The server checks the proofs and does the crediting; CoinCredits keeps what
// is not credited yet and sends the requests.

#include <cstdint>
#include <string>

#include "engine/component.h"

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

namespace client {

class PurchaseController : public engine::Component {
  public:
    static PurchaseController* Inst;

    engine::Node* buyCoinsPopupBG = nullptr;
    engine::Node* buyCoinsPopup = nullptr;
    engine::Text* coinsByAdtext = nullptr;
    engine::Button* coinsByAdButton = nullptr;
    engine::Text* coinsByAdButtonText = nullptr;
    engine::Text* coinsByIAPText = nullptr;
    engine::Button* coinsByIAPButton = nullptr;
    engine::Text* coinsByIAPButtonText = nullptr;

    int32_t coinsRVCount = 0;
    int32_t reqCoinsRVCount = 0;
    std::string buyCoinsProductId;
    int32_t rvCoinsReward = 0;
    int32_t iapCoinsReward = 0;

    void OpenRewardScreen();
    void CloseRewardScreen();
    void ShowRV();
    void BuyCoins();

    static constexpr double kAnimSeconds = 0.4;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void FillOffers();
    void RefreshAdOffer();
    std::string WatchedText() const;
    void OnRVLoaded();
    void OnRVRewarded(const std::string& rewardToken);
    void OnItemPurchased(const std::string& productId, const std::string& receipt);
    void CountKeptAdverts();

    int dataFetchId_ = 0, rvLoadedId_ = 0, rvRewardedId_ = 0, purchaseId_ = 0, creditsId_ = 0;
};

}  // namespace client
