#pragma once

// CoinCredits: the coins the player has paid for or earned and the server has not yet credited.
// A store purchase becomes pending and is written to the stored settings before its credit
// request leaves; it is finished in the store only when the server acknowledges the credit. The
// reward token of each advert watched to its end is kept the same way until the server pays the
// advert credit it belongs to. Everything still open is sent again after every sign-in, so drops
// and restarts lose nothing; the server credits a purchase once by its id and each token once.
//
//   CoinCredits::Inst->AddPurchase({"ludo_coinpack_1", "SBX-…", receipt});
//   CoinCredits::Inst->AddRewardToken(token);
//   CoinCredits::Inst->SendAll();              // after the sign-in reply
//   CoinCredits::Inst->OnAnswer(data);         // the server's "COINSUPDATE"
//
// One per app, on a persistent node; a later copy destroys itself.

#include <string>
#include <vector>

#include "client/net/messages/shop.h"
#include "client/services/listener_list.h"
#include "engine/component.h"

namespace client {

class CoinCredits : public engine::Component {
  public:
    static CoinCredits* Inst;

    struct Purchase {
        std::string productId;
        std::string purchaseId;
        std::string receipt;
    };

    const std::vector<Purchase>& pending() const { return pending_; }
    const std::vector<std::string>& rewardTokens() const { return tokens_; }

    // A purchase the store confirmed: stored, then its credit is asked for.
    void AddPurchase(const Purchase& purchase);
    // An advert watched to its end: stored; the advert credit is asked for once enough are kept.
    void AddRewardToken(const std::string& token);
    // Adverts needed for one advert credit (the remote offers); 0 while unknown.
    void SetAdsRequired(int count);
    // Every pending purchase, and the advert credit when enough tokens are kept.
    void SendAll();
    // The server's "COINSUPDATE" answer: credited or refused, with the reason.
    void OnAnswer(const messages::CoinsCredit& answer);

    // Called when the kept purchases or tokens change.
    ListenerList<> OnChanged;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void Load();
    void Save();
    void SendPurchase(const Purchase& p);
    void SendAdsCreditIfDue();
    void OnPurchaseAnswer(const messages::CoinsCredit& answer);
    void OnAdsAnswer(const messages::CoinsCredit& answer);

    std::vector<Purchase> pending_;
    std::vector<std::string> tokens_;
    std::vector<std::string> adsSent_;  // the tokens of the advert credit awaiting its answer
    int adsRequired_ = 0;
};

}  // namespace client
