#pragma once

// Ads: the advertising wrapper. One banner at the bottom of every screen, one interstitial per
// advert unit (shown when a game ends, paced by "int_firstAdTime" and "int_interval"), and the
// rewarded adverts of the buy-coins popup. Nothing is set up before the remote "ad_config" has
// been fetched in this run. Lives on a persistent node; a later copy destroys itself.
//
//   Ads::ShowInt(AdPlacement::gameComplete);
//   if (Ads::isRVLoaded(AdPlacement::addCoins)) Ads::ShowRV(AdPlacement::addCoins);
//   int id = Ads::AddOnRVRewarded([] { ... });  Ads::RemoveOnRVRewarded(id);

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "client/services/listener_list.h"
#include "client/shop/ad_placement.h"
#include "client/shop/ad_service.h"
#include "engine/component.h"

namespace client {

class Ads : public engine::Component {
  public:
    // `service`: none takes the build's (MakeAdService()).
    explicit Ads(std::unique_ptr<AdService> service = nullptr);
    ~Ads() override;

    static Ads* instance;

    static void ShowInt(AdPlacement adPlacement);
    static void ShowRV(AdPlacement adPlacement);
    static bool isIntLoaded(AdPlacement adPlacement);
    static bool isRVLoaded(AdPlacement adPlacement);
    // The game's line on the rewarded advert of the placement, while it shows.
    static void NoteOnRV(AdPlacement adPlacement, const std::string& text);

    static int AddOnIntDone(std::function<void()> fn);
    static void RemoveOnIntDone(int id);
    // Each listener gets the advert's reward token.
    static int AddOnRVRewarded(std::function<void(const std::string& rewardToken)> fn);
    static void RemoveOnRVRewarded(int id);
    static int AddOnRVLoaded(std::function<void()> fn);
    static void RemoveOnRVLoaded(int id);

    // The configuration (empty until set up); only Ads sets it.
    static std::string bannerId();
    static std::map<AdPlacement, std::string> intIds();
    static std::map<AdPlacement, std::string> rvIds();

    float firstAdTime = 0;
    float adInterval = 0;
    AdPlacement lastAdPlacementShowRequested = AdPlacement::none;

    AdService* service() const { return service_.get(); }
    bool isSetUp() const { return setUp_; }

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void SetUp();
    void OnServiceReady();
    void RequestBanner();
    void CreateInterstitials();
    void CreateRewardedAds();
    FullScreenAd* IntFor(AdPlacement p);  // with the error logs
    FullScreenAd* RvFor(AdPlacement p);
    void LoadInt(AdPlacement p);
    void LoadRV(AdPlacement p);
    void OnIntClosed();
    void OnRVRewardEarned(const std::string& rewardToken);
    void OnRVClosed();

    std::unique_ptr<AdService> service_;
    std::string _bannerId;
    std::map<AdPlacement, std::string> _intIds;
    std::map<AdPlacement, std::string> _rvIds;
    bool bannerView = false;
    std::map<std::string, std::unique_ptr<FullScreenAd>> interstitials;
    std::map<std::string, std::unique_ptr<FullScreenAd>> rvs;
    ListenerList<> OnIntDone, OnRVLoaded;
    ListenerList<const std::string&> OnRVRewarded;
    int dataFetchListener_ = 0;
    bool setUp_ = false;
};

}  // namespace client
