#include "client/shop/purchase_controller.h"

#include "client/core/k.h"
#include "client/core/server_value.h"
#include "client/services/firebase_info.h"
#include "client/shop/ads.h"
#include "client/shop/coin_credits.h"
#include "client/shop/iap_manager.h"
#include "client/shop/shop_routes.h"
#include "engine/easing.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace client {

PurchaseController* PurchaseController::Inst = nullptr;

namespace {
// The refusal is an exception from get, so one badly typed number ends FillOffers in its catch
// block and the values after it stay unread.
int32_t DecimalInt(const Json& v) {
    // The offers hold their numbers as JSON strings; a bare number is refused.
    return ParseInt32(v.get<std::string>());
}
}  // namespace

void PurchaseController::Awake() {
    Inst = this;
    RegisterShopRoutes();
}

void PurchaseController::Start() {
    engine::log::Info("PurchaseController");
    // The adverts counted are those whose reward tokens wait for their credit.
    CountKeptAdverts();
    if (CoinCredits::Inst)
        creditsId_ = CoinCredits::Inst->OnChanged.Add([this] {
            CountKeptAdverts();
            RefreshAdOffer();
        });
    if (FirebaseInfo::DataFetched())
        FillOffers();
    else
        dataFetchId_ = FirebaseInfo::AddOnDataFetch([this] { FillOffers(); });
    rvLoadedId_ = Ads::AddOnRVLoaded([this] { OnRVLoaded(); });
    rvRewardedId_ = Ads::AddOnRVRewarded([this](const std::string& t) { OnRVRewarded(t); });
    purchaseId_ = IAPManager::AddOnItemPurchaseListener(
        [this](const std::string& p, const std::string& r) { OnItemPurchased(p, r); });
}

void PurchaseController::OnDestroy() {
    // The services outlive this screen: leave no listener pointing at it.
    FirebaseInfo::RemoveOnDataFetch(dataFetchId_);
    Ads::RemoveOnRVLoaded(rvLoadedId_);
    Ads::RemoveOnRVRewarded(rvRewardedId_);
    IAPManager::RemoveOnItemPurchaseListener(purchaseId_);
    if (CoinCredits::Inst) CoinCredits::Inst->OnChanged.Remove(creditsId_);
    ReleaseInstance(Inst, this);
}

void PurchaseController::FillOffers() {
    try {
        const Json offers = Json::parse(FirebaseInfo::GetString(K::RemoteConfig::shop_coin_config));
        // Order counts: entry 0 is the advert offer and entry 1 the store offer. at() throws on a
        // missing entry or key, so a bad entry 1 still leaves the advert offer of entry 0 applied.
        const Json& ads = offers.at(0);
        rvCoinsReward = DecimalInt(ads.at("coins"));
        reqCoinsRVCount = DecimalInt(ads.at("price"));
        if (coinsByAdtext) coinsByAdtext->text = std::to_string(rvCoinsReward);
        RefreshAdOffer();
        if (CoinCredits::Inst) CoinCredits::Inst->SetAdsRequired(reqCoinsRVCount);

        const Json& iap = offers.at(1);
        iapCoinsReward = DecimalInt(iap.at("coins"));
        buyCoinsProductId = iap.at("price").get<std::string>();
        if (coinsByIAPText) coinsByIAPText->text = std::to_string(iapCoinsReward);
        if (coinsByIAPButtonText)
            coinsByIAPButtonText->text = IAPManager::GetProductLocalPrice(buyCoinsProductId);
    } catch (const std::exception& e) {
        engine::log::Error("PurchaseController: shop_coin_config unusable: {}", e.what());
    }
}

// "1 of 4 watched": the pack pays once all are watched, so one advert earns nothing yet.
std::string PurchaseController::WatchedText() const {
    std::string text = std::to_string(coinsRVCount);
    text += " of ";
    text += std::to_string(reqCoinsRVCount);
    text += " watched";
    return text;
}

void PurchaseController::RefreshAdOffer() {
    if (coinsByAdButtonText) coinsByAdButtonText->text = WatchedText();
    if (coinsByAdButton) coinsByAdButton->interactable = Ads::isRVLoaded(AdPlacement::addCoins);
}

void PurchaseController::OnRVLoaded() {
    if (coinsByAdButton) coinsByAdButton->interactable = Ads::isRVLoaded(AdPlacement::addCoins);
}

void PurchaseController::CountKeptAdverts() {
    // The kept tokens come first as the count. The saved preference stands in only when there is
    // no CoinCredits, and with neither the count stays as it was.
    if (CoinCredits::Inst)
        coinsRVCount = static_cast<int32_t>(CoinCredits::Inst->rewardTokens().size());
    else if (auto* s = engine::Settings::Current())
        coinsRVCount = s->GetInt(K::Prefs::COINS_RV_COUNT, K::Defaults::COINS_RV_COUNT);
}

void PurchaseController::OnRVRewarded(const std::string& rewardToken) {
    engine::log::Info("RV rewarded: {} of {} adverts", coinsRVCount, reqCoinsRVCount);
    if (!CoinCredits::Inst) return;
    // Kept with its token; enough of them send the advert credit, paid once the server checks
    // them. The count goes back to 0 when that credit is acknowledged.
    const bool due = coinsRVCount + 1 >= reqCoinsRVCount;
    CoinCredits::Inst->AddRewardToken(rewardToken);
    if (due) CloseRewardScreen();
    RefreshAdOffer();
    // The advert still on screen says what it counted toward, not that coins came.
    Ads::NoteOnRV(AdPlacement::addCoins, WatchedText());
}

void PurchaseController::OnItemPurchased(const std::string& productId, const std::string&) {
    // The purchase is already kept and its credit asked for (CoinCredits).
    if (productId != buyCoinsProductId) return;
    CloseRewardScreen();
}

void PurchaseController::OpenRewardScreen() {
    engine::log::Error("OPEN REWARD:::");
    if (!buyCoinsPopupBG || !buyCoinsPopup) return;
    auto& tw = world().tweens();
    // Both nodes are reset first because CloseRewardScreen leaves them at zero scale and the
    // background faded out.
    buyCoinsPopupBG->scale = {1, 1, 1};
    buyCoinsPopup->scale = {0, 0, 0};
    buyCoinsPopupBG->alpha = 0;
    tw.Fade(buyCoinsPopupBG, 1, kAnimSeconds);
    tw.Scale(buyCoinsPopup, {1, 1, 1}, kAnimSeconds, engine::Ease::OutBack);
}

void PurchaseController::CloseRewardScreen() {
    if (!buyCoinsPopupBG || !buyCoinsPopup) return;
    auto& tw = world().tweens();
    tw.Fade(buyCoinsPopupBG, 0, kAnimSeconds);
    // The background drops to zero scale only after the popup has shrunk, so its fade stays
    // visible. The callback holds the node itself and reads none of the controller's fields.
    engine::Node* bg = buyCoinsPopupBG;
    tw.Scale(buyCoinsPopup, {0, 0, 0}, kAnimSeconds, engine::Ease::InBack).OnComplete([bg] {
        bg->scale = {0, 0, 0};
    });
}

void PurchaseController::ShowRV() {
    Ads::ShowRV(AdPlacement::addCoins);
}

void PurchaseController::BuyCoins() {
    IAPManager::BuyProduct(buyCoinsProductId);
}

}  // namespace client
