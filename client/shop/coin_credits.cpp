#include "client/shop/coin_credits.h"

#include <algorithm>
#include <set>

#include "client/core/k.h"
#include "client/core/platform_calls.h"
#include "client/core/server_value.h"
#include "client/net/other_areas.h"
#include "client/net/socket_event_manager.h"
#include "client/shop/iap_manager.h"
#include "client/shop/shop_routes.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"

namespace client {

CoinCredits* CoinCredits::Inst = nullptr;

namespace {

// Refusals after which a purchase can never be credited: the receipt is not the store's, is for
// another product, or was credited to another account. Any other answer keeps it (an account
// mismatch waits for its own account to sign in again).
bool DropsThePurchase(const std::string& reason) {
    return reason == "forged" || reason == "product" || reason == "used";
}

// A stored list that does not parse is kept as it was under "<key>_UNREADABLE" (after any kept
// there before), so that the next save of a good list loses nothing that could still be read by
// hand; the stored list then starts empty.
void KeepUnreadable(engine::Settings& s, const char* key, const std::string& text) {
    const std::string aside = std::string(key) + "_UNREADABLE";
    const std::string before = s.GetString(aside, "");
    s.SetString(aside, before.empty() ? text : before + "\n" + text);
    engine::log::Error("CoinCredits: stored {} unreadable; kept as {}", key, aside);
}

void Toast(const messages::CoinsCredit& answer, const char* fallback) {
    const std::string msg = answer.msg.value_or("");
    platform::ShowToast(msg.empty() ? fallback : msg);
}

}  // namespace

void CoinCredits::Awake() {
    if (!engine::KeepFirstInstance(Inst, this)) return;
    RegisterShopRoutes();
    node()->DontDestroyOnLoad();
    Load();
}

void CoinCredits::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

void CoinCredits::Load() {
    auto* s = engine::Settings::Current();
    if (!s) return;
    // A stored text that does not parse is set aside, never overwritten by an empty list.
    const std::string purchasesText =
        s->GetString(K::Prefs::PENDING_PURCHASES, K::Defaults::PENDING_PURCHASES);
    const Json purchases = Json::parse(purchasesText, nullptr, false);
    if (purchases.is_array()) {
        for (const Json& p : purchases) {
            if (!p.is_object()) continue;
            Purchase one{p.value("productId", ""), p.value("purchaseId", ""),
                         p.value("receipt", "")};
            if (!one.receipt.empty()) pending_.push_back(std::move(one));
        }
    } else {
        KeepUnreadable(*s, K::Prefs::PENDING_PURCHASES, purchasesText);
    }
    const std::string tokensText = s->GetString(K::Prefs::RV_TOKENS, K::Defaults::RV_TOKENS);
    const Json tokens = Json::parse(tokensText, nullptr, false);
    if (tokens.is_array()) {
        for (const Json& t : tokens)
            if (t.is_string()) tokens_.push_back(t.get<std::string>());
    } else {
        KeepUnreadable(*s, K::Prefs::RV_TOKENS, tokensText);
    }
}

void CoinCredits::Save() {
    if (auto* s = engine::Settings::Current()) {
        Json purchases = Json::array();
        for (const Purchase& p : pending_)
            purchases.push_back(
                {{"productId", p.productId}, {"purchaseId", p.purchaseId}, {"receipt", p.receipt}});
        Json tokens = Json::array();
        for (const std::string& t : tokens_) tokens.push_back(t);
        s->SetString(K::Prefs::PENDING_PURCHASES, purchases.dump());
        s->SetString(K::Prefs::RV_TOKENS, tokens.dump());
        s->SetInt(K::Prefs::COINS_RV_COUNT, static_cast<int>(tokens_.size()));
    }
    OnChanged.Invoke();
}

void CoinCredits::AddPurchase(const Purchase& purchase) {
    const bool known = std::any_of(pending_.begin(), pending_.end(), [&](const Purchase& p) {
        return p.purchaseId == purchase.purchaseId;
    });
    if (!known) {
        pending_.push_back(purchase);
        Save();  // before the request leaves: a kill from here on loses nothing
    }
    SendPurchase(purchase);
}

void CoinCredits::AddRewardToken(const std::string& token) {
    if (token.empty()) return;
    tokens_.push_back(token);
    Save();
    SendAdsCreditIfDue();
}

void CoinCredits::SetAdsRequired(int count) {
    adsRequired_ = count;
    SendAdsCreditIfDue();
}

void CoinCredits::SendAll() {
    for (const Purchase& p : pending_) SendPurchase(p);
    adsSent_.clear();  // an answer lost with the old connection never comes
    SendAdsCreditIfDue();
}

void CoinCredits::SendPurchase(const Purchase& p) {
    if (!SocketEventManager::Inst) return;  // sent after the sign-in
    messages::CoinsUpdateRequest req = SocketEventManager::Inst->SEND_COINSUPDATE("iap");
    req.receipt = p.receipt;
    req.purchaseId = p.purchaseId;
    link::SendData(req);
}

void CoinCredits::SendAdsCreditIfDue() {
    if (adsRequired_ <= 0 || !adsSent_.empty()) return;
    if (static_cast<int>(tokens_.size()) < adsRequired_) return;
    if (!SocketEventManager::Inst) return;
    adsSent_.assign(tokens_.begin(), tokens_.begin() + adsRequired_);
    messages::CoinsUpdateRequest req = SocketEventManager::Inst->SEND_COINSUPDATE("ads");
    req.tokens = adsSent_;
    link::SendData(req);
}

void CoinCredits::OnAnswer(const messages::CoinsCredit& answer) {
    if (answer.type == "iap")
        OnPurchaseAnswer(answer);
    else if (answer.type == "ads")
        OnAdsAnswer(answer);
}

void CoinCredits::OnPurchaseAnswer(const messages::CoinsCredit& data) {
    const std::string& id = data.purchaseId;
    const std::string& status = data.status;
    auto it = std::find_if(pending_.begin(), pending_.end(),
                           [&](const Purchase& p) { return p.purchaseId == id; });
    if (it == pending_.end()) return;  // an answer to a copy already settled
    const std::string reason = status == "credited" ? "" : *data.reason;
    if (status != "credited" && !DropsThePurchase(reason)) {
        engine::log::Info("CoinCredits: purchase {} kept: {}", id, reason);
        Toast(data, "Your purchase is kept and will be credited later.");
        return;
    }
    const Purchase done = *it;
    pending_.erase(it);
    Save();
    // Only now is the purchase finished in the store.
    IAPManager::ConfirmPendingPurchase(done.productId, done.purchaseId);
    if (status == "credited") {
        engine::log::Info("CoinCredits: purchase {} credited", id);
        platform::ShowToast("Your coin purchase has been credited.");
    } else {
        engine::log::Error("CoinCredits: purchase {} refused: {}", id, reason);
        Toast(data, "This purchase could not be credited.");
    }
}

void CoinCredits::OnAdsAnswer(const messages::CoinsCredit& data) {
    const std::string& status = data.status;
    const std::vector<std::string> sent = std::move(adsSent_);
    adsSent_.clear();
    if (sent.empty()) return;  // not an answer to this run's request
    std::set<std::string> drop;
    if (status == "credited") {
        drop.insert(sent.begin(), sent.end());
        platform::ShowToast("Your advert reward has been added.");
    } else {
        // Refused: the tokens the server names as bad or already paid go; the rest stay (an
        // hourly allowance used up keeps every one for later).
        for (size_t i : data.bad)
            if (i < sent.size()) drop.insert(sent[i]);
        engine::log::Info("CoinCredits: advert credit refused: {}", *data.reason);
        Toast(data, "The advert reward could not be credited.");
    }
    tokens_.erase(std::remove_if(tokens_.begin(), tokens_.end(),
                                 [&](const std::string& t) { return drop.count(t) > 0; }),
                  tokens_.end());
    Save();
}

}  // namespace client
