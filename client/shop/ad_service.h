#pragma once

// The mobile advertising service behind Ads: initialisation, one banner, interstitial and rewarded
// adverts per unit id, with their load, close and reward events. Events arrive on the frame thread.

#include <functional>
#include <memory>
#include <string>

namespace client {

// One full-screen advert unit (an interstitial or a rewarded advert).
class FullScreenAd {
  public:
    virtual ~FullScreenAd() = default;
    virtual void Load() = 0;  // an empty request
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
    // A line of the game's on the advert while it shows (what watching it counted toward);
    // an advertising network that draws its adverts alone shows none.
    virtual void ShowNote(const std::string& text) { (void)text; }

    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onLoadFailed;
    std::function<void()> onClosed;
    // Rewarded adverts only: the advert ran to its end. `rewardToken` is the advertising
    // network's signed proof of it, which the game server checks before it pays.
    std::function<void(const std::string& rewardToken)> onRewardEarned;
    // Rewarded adverts: the user the network's server-side verification names.
    std::string serverSideUserId;
};

class AdService {
  public:
    virtual ~AdService() = default;
    virtual void Initialize(std::function<void()> onComplete) = 0;
    // A banner of the standard size at the bottom of the screen, loaded with an empty request.
    virtual void LoadBanner(const std::string& unitId) = 0;
    virtual std::unique_ptr<FullScreenAd> CreateInterstitial(const std::string& unitId) = 0;
    virtual std::unique_ptr<FullScreenAd> CreateRewarded(const std::string& unitId) = 0;
};

// The service of this build (the desktop sandbox here).
std::unique_ptr<AdService> MakeAdService();

}  // namespace client
