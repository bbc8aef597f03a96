// The cloud services wrapper against the desktop platform, which fetches the remote values from a
// local HTTP server.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "client/core/k.h"
#include "client/services/cloud_platform_desktop.h"
#include "client/services/firebase_info.h"
#include "common/local_http_server.h"
#include "engine/node.h"
#include "shop_fixture.h"

using namespace client;
using namespace shoptest;

namespace {

// Two adjacent raw literals make one JSON text. The tests compare it with GetString as an exact
// string, so its spacing and key order matter.
const std::string kFetchedAds = R"({"int_firstAdTime":"30","int_interval":"60","appId":"a",)"
                                R"("bannerId":"b","intIds":{},"rvIds":{}})";

// Each remote value travels as a string, so the advert JSON is nested: dump() escapes its quotes,
// and the reader gets `ads` back character for character.
std::string RemoteReply(const std::string& ads) {
    return nlohmann::json{{"ad_config", ads}, {"shop_coin_config", "[]"}}.dump();
}

// Each test plays one device. The settings and the server belong to the fixture, while every Run
// is a local of the test body, so several runs can follow one another against the same server.
class CloudTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        server.ReplyToAll(200, RemoteReply(kFetchedAds));
    }

    // One run of the app: a world with a FirebaseInfo talking to `url`. Every run asks the server
    // unless it is given a cache time (the build's own differs between debug and release).
    struct Run {
        // The world owns the component; `info` only points into it and is valid as long as this
        // Run lives.
        engine::World world;
        FirebaseInfo* info = nullptr;
        // Taken before the constructor body adds the component, so the lines logged during its
        // start-up count as part of this run.
        uint64_t since = engine::log::NextSeq();
        explicit Run(const std::string& url, const std::string& account = "",
                     double cacheSeconds = 0) {
            DesktopCloudPlatform::Config c;
            c.remoteConfigUrl = url;
            c.googleAccount = account;
            c.timeoutMs = 2000;
            info = world.persistentRoot()
                       .AddChild("FirebaseInfo")
                       ->AddComponent<FirebaseInfo>(std::make_unique<DesktopCloudPlatform>(c),
                                                    cacheSeconds);
        }
    };
    std::string Url() { return server.Url("/ludo/remoteConfig"); }
    // A port nobody listens on: the fetch fails at once.
    std::string DeadUrl() { return "http://127.0.0.1:1/ludo/remoteConfig"; }
    // Either log line ends the wait, so a true result means the fetch is over, not that it
    // succeeded. Searching from run.since keeps the lines of earlier runs in the same test from
    // ending the wait too soon.
    bool FetchEnded(Run& run) {
        return StepUntil(run.world, [&] {
            return engine::log::Contains("Remote data loaded", run.since) ||
                   engine::log::Contains("Fetch failed for unknown reason", run.since);
        });
    }

    SettingsFile settings;
    testing_http::Server server;
};

// Before the fetch an event is kept by name alone: "source=dashboard" of the first event is
// dropped. After it the queue is emptied in the order the events were logged, and later events
// skip the queue.
TEST_F(CloudTest, EventsLoggedBeforeTheFetchGoOutAfterItByNameOnly) {
    uint64_t since = engine::log::NextSeq();
    Run run(Url());
    FirebaseInfo::LogEvent("shop_open", "source", "dashboard");
    FirebaseInfo::LogEvent("ad_watched");
    EXPECT_EQ(run.info->queuedEvents, (std::vector<std::string>{"shop_open", "ad_watched"}));
    EXPECT_FALSE(engine::log::Contains("Analytics event", since));

    bool called = false;
    // The flag is checked inside the callback because it is already true by the time StepUntil
    // returns.
    FirebaseInfo::AddOnDataFetch([&] {
        called = true;
        EXPECT_FALSE(FirebaseInfo::DataFetched());  // set once the listeners have run
    });
    ASSERT_TRUE(StepUntil(run.world, [] { return FirebaseInfo::DataFetched(); }));
    EXPECT_TRUE(called);
    EXPECT_TRUE(run.info->initialised);
    EXPECT_TRUE(run.info->queuedEvents.empty());
    std::vector<std::string> analytics;
    // rfind with position 0 is a starts-with test. The full lines are then compared, which proves
    // both the order and that no parameter was added to the queued events.
    for (const auto& l : engine::log::Since(since))
        if (l.text.rfind("Analytics event", 0) == 0) analytics.push_back(l.text);
    EXPECT_EQ(analytics, (std::vector<std::string>{"Analytics event \"shop_open\"",
                                                   "Analytics event \"ad_watched\""}));
    EXPECT_EQ(server.LastPath(), "/ludo/remoteConfig");

    // Once ready, events go out at once with their parameters.
    FirebaseInfo::LogEvent("level_end", "rank", "1");
    EXPECT_TRUE(engine::log::Contains("Analytics event \"level_end\" rank=1", since));
}

// Four runs share one device, each in its own block so that its world is destroyed before the next
// one starts. They go from defaults, through a first successful fetch, to a run without a server
// and one with changed values.
TEST_F(CloudTest, FreshInstallAnswersTheDefaultAndAFetchTakesEffectAtTheNextRun) {
    {
        // The fetch fails here, so the same default is expected before and after it.
        Run first(DeadUrl());
        EXPECT_EQ(FirebaseInfo::GetString(K::RemoteConfig::ad_config),
                  K::RemoteConfig::Defaults::ad_config);
        ASSERT_TRUE(FetchEnded(first));
        EXPECT_FALSE(FirebaseInfo::DataFetched());
        EXPECT_EQ(FirebaseInfo::GetString(K::RemoteConfig::shop_coin_config),
                  K::RemoteConfig::Defaults::shop_coin_config);
    }
    {
        Run second(Url());
        std::string seenByListener;
        // Copies the value at the moment the listener runs; reading it after the wait could
        // already give the newly activated one.
        FirebaseInfo::AddOnDataFetch(
            [&] { seenByListener = FirebaseInfo::GetString(K::RemoteConfig::ad_config); });
        ASSERT_TRUE(StepUntil(second.world, [] { return FirebaseInfo::DataFetched(); }));
        // The listeners read what was active before this fetch; activation follows them.
        EXPECT_EQ(seenByListener, K::RemoteConfig::Defaults::ad_config);
        // DataFetched alone does not show that the new values are active, so this waits for the
        // line that ends the fetch before reading them.
        ASSERT_TRUE(FetchEnded(second));
        EXPECT_EQ(FirebaseInfo::GetString(K::RemoteConfig::ad_config), kFetchedAds);
    }
    {
        // The server is away: the copy stored in the earlier run answers.
        Run third(DeadUrl());
        ASSERT_TRUE(FetchEnded(third));
        // The stored value can be read although this run's platform never became ready: reading
        // does not depend on `initialised`.
        EXPECT_FALSE(third.info->initialised);
        EXPECT_EQ(FirebaseInfo::GetString(K::RemoteConfig::ad_config), kFetchedAds);
    }
    {
        // Values activated in an earlier run are what the listeners see at once.
        server.ReplyToAll(200, RemoteReply("{}"));
        Run fourth(Url());
        std::string seenByListener;
        FirebaseInfo::AddOnDataFetch(
            [&] { seenByListener = FirebaseInfo::GetString(K::RemoteConfig::ad_config); });
        ASSERT_TRUE(StepUntil(fourth.world, [] { return FirebaseInfo::DataFetched(); }));
        EXPECT_EQ(seenByListener, kFetchedAds);
    }
}

// The first run fills the device's copy. The second allows it an age of 12 * 3600 = 43200 seconds,
// so it completes as a normal fetch, with DataFetched and `initialised` set, while the server's
// request count stays the same.
TEST_F(CloudTest, WithinTheCacheTimeARunIsAnsweredFromTheDevicesCopy) {
    {
        Run first(Url());
        ASSERT_TRUE(FetchEnded(first));
    }
    // Read only after the first fetch has ended, so that its request is included and any further
    // one would show as a difference.
    const int asked = server.Count("/ludo/remoteConfig");
    Run second(Url(), "", 12 * 3600);
    ASSERT_TRUE(StepUntil(second.world, [] { return FirebaseInfo::DataFetched(); }));
    EXPECT_TRUE(second.info->initialised);
    EXPECT_EQ(server.Count("/ludo/remoteConfig"), asked);
    EXPECT_EQ(FirebaseInfo::GetString(K::RemoteConfig::ad_config), kFetchedAds);
}

TEST_F(CloudTest, AFailedFetchCallsNoListenerAndKeepsEventsQueued) {
    // Two ways to fail: an error status, and a 200 whose body is not JSON. The second shows that a
    // good status alone does not make a fetch succeed.
    for (int status : {500, 200}) {
        server.ReplyToAll(status, status == 500 ? "oops" : "not json");
        Run run(Url());
        bool called = false;
        FirebaseInfo::AddOnDataFetch([&] { called = true; });
        FirebaseInfo::LogEvent("early");
        ASSERT_TRUE(FetchEnded(run)) << status;
        EXPECT_FALSE(called);
        EXPECT_FALSE(FirebaseInfo::DataFetched());
        // The event stays in the queue, since only a successful fetch sends the queued ones.
        EXPECT_EQ(run.info->queuedEvents, std::vector<std::string>{"early"});
    }
}

TEST_F(CloudTest, ASecondCopyDestroysItselfAndTheFirstKeepsItsState) {
    Run run(Url());
    ASSERT_TRUE(StepUntil(run.world, [] { return FirebaseInfo::DataFetched(); }));
    engine::Node* again = run.world.persistentRoot().AddChild("FirebaseInfo");
    // The copy gets a stub platform, so it cannot add a request to the server's count checked
    // below.
    again->AddComponent<FirebaseInfo>(std::make_unique<StubCloud>());
    // The copy's node is gone only after a frame has run, so the child count is checked after this
    // step.
    run.world.Step(kFrame);
    EXPECT_EQ(FirebaseInfo::instance, run.info);
    EXPECT_EQ(run.world.persistentRoot().ChildCount(), 1u);  // the copy's node is gone
    EXPECT_TRUE(FirebaseInfo::DataFetched());
    EXPECT_TRUE(run.info->initialised);
    EXPECT_EQ(server.Count(), 1);
}

// An empty account stands for a player who closes the picker. Nothing is called then, so the test
// can only let 0.2 seconds pass and check that the count is still 0.
TEST_F(CloudTest, GoogleSignInCallsBackOnlyWithAnAccount) {
    {
        Run run(Url(), "");
        int calls = 0;
        FirebaseInfo::SignInWithGoogle(false, [&] { ++calls; });
        StepFor(run.world, 0.2);
        EXPECT_EQ(calls, 0);  // the picker was cancelled
    }
    {
        Run run(Url(), "player@example.com");
        StepFor(run.world, 0.05);  // the platform is ready
        int calls = 0;
        FirebaseInfo::SignInWithGoogle(true, [&] { ++calls; });
        StepFor(run.world, 0.2);
        EXPECT_EQ(calls, 1);
        // The cast is valid because Run always builds FirebaseInfo on a DesktopCloudPlatform.
        EXPECT_TRUE(static_cast<DesktopCloudPlatform*>(run.info->platform())->signedIn());
        FirebaseInfo::SignOutFromGoogle();
        EXPECT_FALSE(static_cast<DesktopCloudPlatform*>(run.info->platform())->signedIn());
    }
}

// The server sends numbers and flags as strings, and they are converted when read. 4294967301 is
// 2^32 + 5, so keeping the low 32 bits leaves 5.
TEST_F(CloudTest, NumbersAndFlagsAreStoredAndReadBack) {
    server.ReplyToAll(
        200, R"({"ad_config":"{}","shop_coin_config":"[]","max":"4294967301","on":"true"})");
    {
        Run run(Url());
        ASSERT_TRUE(FetchEnded(run));  // fetched and activated
        // With a default of 0 in place, reading 5 shows that the fetched value wins over it.
        run.info->defaults["max"] = "0";
        EXPECT_EQ(FirebaseInfo::GetNumber("max"), 5);  // the low 32 bits
        EXPECT_TRUE(FirebaseInfo::GetBoolean("on"));
    }
    // No fetch can succeed in this run, so both values must come from what the first run stored.
    Run offline(DeadUrl());
    EXPECT_EQ(FirebaseInfo::GetNumber("max"), 5);
    EXPECT_TRUE(FirebaseInfo::GetBoolean("on"));
}

}  // namespace
