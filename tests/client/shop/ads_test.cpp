// The advertising wrapper on the desktop sandbox: pacing of interstitials, rewarded adverts paid
// only when watched to the end, and the placement errors. The adverts are closed the way a player
// closes them, with the "AdClose" button.

#include <gtest/gtest.h>

#include "client/core/k.h"
#include "client/services/firebase_info.h"
#include "client/shop/ads.h"
#include "client/shop/sandbox_ad_service.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "shop_fixture.h"

using namespace client;
using namespace shoptest;

namespace {

// Tests run on simulated time: SetUp puts a FirebaseInfo over a stub cloud into the world, and
// StartAds adds Ads on a sandbox service. Stepping the world before StartAds lets the
// configuration fetch finish first; stepping only afterwards makes Ads wait for it. Tests then ask
// for adverts through the static calls of Ads and judge the outcome by the nodes in the world, the
// log, the stored settings and the requests reaching the fake network. The stub and sandbox
// pointers do not own their objects.
class AdsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        auto cloud = std::make_unique<StubCloud>();
        // The pointer has to be taken before the move below, which leaves the unique_ptr empty.
        stub = cloud.get();
        world.persistentRoot()
            .AddChild("FirebaseInfo")
            ->AddComponent<FirebaseInfo>(std::move(cloud));
    }

    // Ads created after (or before) the fetch, on the sandbox.
    void StartAds() {
        auto service = std::make_unique<SandboxAdService>(world);
        sandbox = service.get();
        sandbox->loadSeconds = 0.2;
        // Copied once here, so a test has to set failLoads before it calls StartAds.
        sandbox->failLoads = failLoads;
        sandbox->rewardUrl = network.RewardUrl();
        ads = world.persistentRoot().AddChild("Ads")->AddComponent<Ads>(std::move(service));
    }
    engine::Node* Advert() { return world.FindNode("SandboxAd"); }
    bool TapClose() {
        // False covers both a missing button and a click that was not accepted, so tests can also
        // use it to show that closing is not possible yet.
        engine::Node* close = world.FindNode("AdClose");
        return close && close->GetComponent<engine::Button>()->Click();
    }

    // Members are destroyed in reverse order, so the world and its components go before the
    // settings and the network declared above it.
    FakeSandbox network;
    SettingsFile settings;
    engine::World world;
    StubCloud* stub = nullptr;
    SandboxAdService* sandbox = nullptr;
    Ads* ads = nullptr;
    bool failLoads = false;
};

TEST_F(AdsTest, SetUpWaitsForTheFetchThenLoadsTheBannerAndEveryPlacement) {
    uint64_t since = engine::log::NextSeq();
    StartAds();
    EXPECT_FALSE(ads->isSetUp());
    // Long enough for the fetch and then the 0.2 s load that StartAds configures.
    StepFor(world, 0.5);
    EXPECT_TRUE(engine::log::Contains("Data fetched. Now setting up ads", since));
    EXPECT_TRUE(engine::log::Contains("ADS: requesing banner: sandbox-banner", since));
    EXPECT_NE(world.FindNode("SandboxBanner"), nullptr);
    EXPECT_EQ(Ads::intIds().at(AdPlacement::gameComplete), "sandbox-interstitial-gameComplete");
    EXPECT_FLOAT_EQ(ads->firstAdTime, 15);
    EXPECT_TRUE(Ads::isIntLoaded(AdPlacement::gameComplete));
    EXPECT_TRUE(Ads::isRVLoaded(AdPlacement::addCoins));
}

TEST_F(AdsTest, InterstitialWaitsForTheFirstAdTimeAndTheIntervalSinceTheLastClose) {
    StepFor(world, 0.1);  // fetched before Ads exists
    uint64_t since = engine::log::NextSeq();
    StartAds();
    EXPECT_TRUE(engine::log::Contains("Data already fetched. Setting up ads", since));
    int done = 0;
    Ads::AddOnIntDone([&] { ++done; });
    EXPECT_FALSE(settings->HasKey(K::Prefs::LAST_INT_TIME));  // a first launch

    StepFor(world, 10);
    Ads::ShowInt(AdPlacement::gameComplete);
    EXPECT_EQ(Advert(), nullptr) << "10 s after launch is before int_firstAdTime";

    // 10 + 5.1 = 15.1 s since StartAds, just past the firstAdTime of 15.
    StepFor(world, 5.1);
    Ads::ShowInt(AdPlacement::gameComplete);
    ASSERT_NE(Advert(), nullptr) << "a first launch passes the interval rule";
    EXPECT_EQ(ads->lastAdPlacementShowRequested, AdPlacement::gameComplete);
    EXPECT_FALSE(TapClose()) << "the close button comes after a few seconds";
    StepFor(world, 3.1);
    EXPECT_TRUE(TapClose());
    world.Step(kFrame);
    EXPECT_EQ(Advert(), nullptr);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(ads->lastAdPlacementShowRequested, AdPlacement::none);
    const int64_t closedAt = std::stoll(settings->GetString(K::Prefs::LAST_INT_TIME));
    EXPECT_NEAR(static_cast<double>(closedAt), static_cast<double>(K::Time()), 2);
    StepFor(world, 0.3);
    EXPECT_TRUE(Ads::isIntLoaded(AdPlacement::gameComplete)) << "loaded again after the close";

    // The stored close time is moved back instead of stepping the world: 10 s since the close is
    // refused, while 15 s is already enough.
    settings->SetString(K::Prefs::LAST_INT_TIME, std::to_string(K::Time() - 10));
    Ads::ShowInt(AdPlacement::gameComplete);
    EXPECT_EQ(Advert(), nullptr) << "10 s after the last close is inside int_interval";
    settings->SetString(K::Prefs::LAST_INT_TIME, std::to_string(K::Time() - 15));
    Ads::ShowInt(AdPlacement::gameComplete);
    EXPECT_NE(Advert(), nullptr);
}

TEST_F(AdsTest, RewardedAdvertPaysOnlyWhenWatchedToTheEnd) {
    StartAds();
    StepFor(world, 0.5);
    std::vector<std::string> rewards;
    int loads = 0;
    Ads::AddOnRVRewarded([&](const std::string& token) { rewards.push_back(token); });
    // Added after the first load has finished, so the count covers reloads only.
    Ads::AddOnRVLoaded([&] { ++loads; });

    Ads::ShowRV(AdPlacement::addCoins);
    ASSERT_NE(Advert(), nullptr);
    // 4.9 s and then 0.2 s more fall on either side of the 5 s countdown; the reward request may
    // leave only after its end.
    StepFor(world, 4.9);
    EXPECT_EQ(network.http().Count(), 0) << "no reward before the countdown's end";
    StepFor(world, 0.2);
    // The network signs the reward; the token comes with it.
    ASSERT_TRUE(StepUntil(world, [&] { return !rewards.empty(); }));
    EXPECT_EQ(rewards, std::vector<std::string>{"T-1"});
    EXPECT_EQ(network.http().Requests()[0].body, "account=&unit=sandbox-rewarded-addCoins");
    EXPECT_TRUE(TapClose());
    StepFor(world, 0.3);
    EXPECT_EQ(loads, 1) << "the placement is loaded again after the reward";
    EXPECT_TRUE(Ads::isRVLoaded(AdPlacement::addCoins));

    // Closed before the end: no reward, but the next one is loaded and pays when watched.
    Ads::ShowRV(AdPlacement::addCoins);
    StepFor(world, 2);
    EXPECT_TRUE(TapClose());
    // Runs well past the moment the countdown would have ended (2 + 10 s), so a countdown that
    // outlived its closed advert would show up as a second reward.
    StepFor(world, 10);
    EXPECT_EQ(rewards.size(), 1u);
    EXPECT_EQ(loads, 2);
    EXPECT_TRUE(Ads::isRVLoaded(AdPlacement::addCoins));
    Ads::ShowRV(AdPlacement::addCoins);
    ASSERT_NE(Advert(), nullptr);
    StepFor(world, 5.1);
    ASSERT_TRUE(StepUntil(world, [&] { return rewards.size() == 2; }));
    EXPECT_EQ(rewards[1], "T-2");

    // The network cannot confirm the reward: nothing is paid, the advert says so.
    EXPECT_TRUE(TapClose());
    StepFor(world, 0.3);
    // Switched off only after the placement has had time to reload, so the advert still opens and
    // just the confirmation of its reward fails.
    network.down = true;
    uint64_t since = engine::log::NextSeq();
    Ads::ShowRV(AdPlacement::addCoins);
    StepFor(world, 5.1);
    ASSERT_TRUE(StepUntil(world, [&] {
        return engine::log::Contains(engine::log::Level::Error, "no reward token", since);
    }));
    EXPECT_EQ(rewards.size(), 2u);
    EXPECT_EQ(world.FindNode("AdCountdown")->GetComponent<engine::Text>()->text,
              "The reward could not be confirmed.");
}

TEST_F(AdsTest, PlacementErrorsAndFailedLoadsOnlyLog) {
    failLoads = true;
    StartAds();
    uint64_t since = engine::log::NextSeq();
    StepFor(world, 0.5);
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Error, "failed to load", since));
    EXPECT_FALSE(Ads::isRVLoaded(AdPlacement::addCoins));
    // Goes past the first-advert time, so the missing load, not the pacing, is what keeps the
    // interstitial from showing.
    StepFor(world, 16);
    Ads::ShowInt(AdPlacement::gameComplete);
    EXPECT_EQ(Advert(), nullptr);

    // Each call passes a placement of the wrong kind: none at all, an interstitial one to the
    // rewarded call, or a rewarded one to the interstitial check.
    struct Case {
        std::function<void()> call;
        const char* log;
    } cases[] = {
        {[] { Ads::ShowInt(AdPlacement::none); }, "No Interstitial Placement found"},
        {[] { Ads::ShowRV(AdPlacement::gameComplete); }, "No RV Placement found"},
        {[] { Ads::isIntLoaded(AdPlacement::addCoins); }, "No Interstitial Placement found"},
    };
    for (const auto& c : cases) {
        // Taken anew for each case because the first and third expect the same text; the first
        // one's log line would otherwise satisfy the third.
        uint64_t at = engine::log::NextSeq();
        c.call();
        EXPECT_TRUE(engine::log::Contains(engine::log::Level::Error, c.log, at)) << c.log;
    }
}

TEST_F(AdsTest, ABadConfigurationOrNoFetchSetsNothingUp) {
    // Put in place before Ads exists and before any step, so the fetch delivers this text. It
    // parses as JSON, so it is the content that gets refused.
    stub->active[K::RemoteConfig::ad_config] =
        R"({"int_firstAdTime":"15","int_interval":"15","bannerId":"b","intIds":{"atStart":"x"},"rvIds":{}})";
    StartAds();
    // The same wait is enough for a complete set-up with a good configuration, so the checks below
    // do not pass merely by looking too early.
    StepFor(world, 0.5);
    EXPECT_FALSE(ads->isSetUp());
    EXPECT_EQ(world.FindNode("SandboxBanner"), nullptr);
}

}  // namespace
