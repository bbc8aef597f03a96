#include "client/shop/shop_routes.h"

#include "client/core/gs.h"
#include "client/net/other_areas.h"
#include "client/net/routes.h"
#include "client/shop/coin_credits.h"
#include "client/shop/iap_manager.h"
#include "client/shop/purchase_controller.h"
#include "client/shop/shop_controller.h"

namespace client {

namespace {

namespace m = messages;
using link::Reach;

}  // namespace

void RegisterShopRoutes() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    routes::On<m::PowerPackList>([](const m::PowerPackList& list) {
        Reach(ShopController::Inst, "ShopController.OnReceive_INAPPPOWERLIST_DATA",
              [&](ShopController& c) { c.OnReceive_INAPPPOWERLIST_DATA(list); });
    });
    routes::On<m::CoinsCredit>([](const m::CoinsCredit& answer) {
        Reach(CoinCredits::Inst, "CoinCredits.OnAnswer",
              [&](CoinCredits& c) { c.OnAnswer(answer); });
    });
    routes::On<m::CoinsChanged>([](const m::CoinsChanged&) {
        Reach(ShopController::Inst, "ShopController.CloseScreen",
              [](ShopController& c) { c.CloseScreen(); });
    });
    // The refusal of a game request: the buy-coins popup.
    routes::On<m::GameRequestRefused>([](const m::GameRequestRefused&) {
        Reach(PurchaseController::Inst, "PurchaseController.OpenRewardScreen",
              [](PurchaseController& c) { c.OpenRewardScreen(); });
    });
    // Signed in: every purchase and advert reward not credited yet is asked for again, and
    // whatever the store still holds unfinished for this account (an answer lost in a kill).
    routes::On<m::SignInReply>([](const m::SignInReply& reply) {
        if (reply.refusal) return;
        if (CoinCredits::Inst) CoinCredits::Inst->SendAll();
        if (GS::Inst) IAPManager::RestorePendingPurchases(GS::Inst->userinfo.ID);
    });
}

}  // namespace client
