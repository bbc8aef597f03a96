#pragma once

// The desktop sandbox of the advertising service. Its test adverts are drawn by the client on a
// layer above every screen: a banner strip at the bottom ("SandboxBanner"), and full-screen
// adverts "SandboxAd" closed with their button "AdClose". An interstitial's close button appears
// after `closeDelay` seconds; a rewarded advert counts `rewardSeconds` down and pays its reward
// only when the count reaches zero: then the sandbox advertising network beside the game server
// ("/sandbox/ads/reward" on its configuration port) signs the reward token that goes with it, as
// a real network verifies a reward on its own servers. Loads finish after `loadSeconds`, or fail
// when `failLoads` is set (environment LUDO_SANDBOX_AD_FAIL=1), so the failure paths can be seen.

#include <memory>
#include <string>

#include "client/shop/ad_service.h"

namespace engine {
class Node;
class World;
}  // namespace engine

namespace client {

class SandboxAdService : public AdService {
  public:
    explicit SandboxAdService(engine::World& world);
    ~SandboxAdService() override;

    void Initialize(std::function<void()> onComplete) override;
    void LoadBanner(const std::string& unitId) override;
    std::unique_ptr<FullScreenAd> CreateInterstitial(const std::string& unitId) override;
    std::unique_ptr<FullScreenAd> CreateRewarded(const std::string& unitId) override;

    double loadSeconds = 0.5;
    double closeDelay = 3;
    double rewardSeconds = 5;
    bool failLoads = false;
    // The network's reward address (tests point it elsewhere).
    std::string rewardUrl;

    // The layer the adverts are drawn on (created on first use).
    engine::Node& Layer();

  private:
    engine::World& world_;
    std::shared_ptr<bool> alive_;
};

}  // namespace client
