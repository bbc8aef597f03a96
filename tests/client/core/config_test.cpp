/*
 * Runs the client's start against a local HTTP server and checks what each configuration reply
 * leads to. A test sets the reply, launches, steps frames until a log line or a request count
 * shows the result, then looks at the parsed values, the overlays on screen and the number of
 * socket managers built. That number tells whether the start went on to connect or was held back
 * by an error, maintenance or a newer version. Two plain tests at the end cover version comparison
 * and the addresses built from command line options.
 */
#include <gtest/gtest.h>

#include "client/app/options.h"
#include "client/core/config_server.h"
#include "client/core/gs.h"
#include "client/core/ludo_loading.h"
#include "client/core/maintenance_mode.h"
#include "client/core/version_compare.h"
#include "client/core/version_update.h"
#include "client/net/dedor_socket_connection.h"
#include "engine/node.h"
#include "startup_fixture.h"

using client::Config_Server;
using client::DEDORSocketConnection;
using client::GS;
using client::Json;
using testing_http::Response;

namespace {

// A full reply with the values as the reference server writes them.
Json Reply() {
    // Quoted and bare forms are mixed on purpose: "10" stands between bare numbers, and booleans
    // come as false, "TRUE" and "false". Tests copy this reply and change one or two keys, so a
    // different outcome comes from those keys.
    return Json::parse(R"({
        "PONG_TIMER": [5, "10", 15], "PING_INTERVAL": 25,
        "PRIVACY_POLICY": "http://x/privacy", "TERMS_AND_CONDITION": "http://x/terms",
        "SUPPORT_MAIL": "help@x.in", "MAINTENANCE_MODE": false, "SHOWBANNER": "TRUE",
        "SHOW_PLAYWITHFRD": true, "PLAYSTORE_APK_LINK": "http://x/apk",
        "IN_APP_BUNDDLE_NAME": "com.x", "BUNDDLE_UPDATE": false, "BUNDDLE_NAME": "com.y",
        "PLAYSTORE_AFDNV": false, "PLAYSTORE_AV": "1.0", "PLAYSTORE_FORCEUPDATE_AND": "1.0",
        "IFDNV": false, "IV": "1.0", "FORCEUPDATE_IOS": "1.0",
        "PLAYSTORE_INAPPUPDATE": false, "PLAYSTORE_VERSION_FROM": "store",
        "PLAYSTORE_WEB_REDIRECTLINK": "http://x/web", "PLAYSTORE_STORE_REDIRECT": "http://x/store",
        "PLAYSTORE_APPMIGRATION_INAPPUPDATE": "false",
        "PLAYSTORE_APPMIGRATION_APPDOWNLOADLINK": "http://x/m-apk",
        "PLAYSTORE_APPMIGRATION_VERSIONFROM": "web",
        "PLAYSTORE_APPMIGRATION_WEBREDIRECTLINK": "http://x/m-web",
        "PLAYSTORE_APPMIGRATION_STOREREDIRECTLINK": "http://x/m-store"})");
}

constexpr const char* kConfig = "/ludo/getGameConfig";

class ConfigTest : public StartupTest {
  protected:
    // Can be called again in the middle of a test: the new reply answers the next request, which
    // is how the tests let a failing server recover.
    void Serve(const Json& reply) { http_.SetReply(kConfig, 200, reply.dump()); }
    // Launches and steps until the configuration routine has read the reply (or failed).
    void LaunchAndRead() {
        Launch();
        ASSERT_TRUE(StepUntil([&] {
            // Success and failure both end the wait, so a test still has to check which of them
            // happened.
            return engine::log::Contains("Get all config data --::", seq_) ||
                   engine::log::Contains("Config Data Error !!", seq_);
        }));
        Step(3);
    }
    // 0 means the start has not reached the connection; 1 means it has connected once and not
    // repeated it.
    int ManagersBuilt() { return DEDORSocketConnection::instance->managersBuilt(); }
    bool Shown(const char* name) {
        engine::Node* n = world_->FindNode(name);
        // Hidden popups stay in the scene with another scale, so finding the node is not enough. A
        // node that does not exist counts as not shown.
        return n && n->scale.x == 1;
    }
    // Taken when the fixture is built, so log lines left by earlier tests in the same process do
    // not satisfy a wait.
    uint64_t seq_ = engine::log::NextSeq();
};

TEST_F(ConfigTest, QuotedAndBareValuesReadAlikeAndAnEqualVersionConnects) {
    Serve(Reply());
    LaunchAndRead();
    GS* gs = GS::Inst;
    // The quoted "10" in the middle of the list becomes a number like its neighbours.
    EXPECT_EQ(gs->PONG_TIMEINTERVAL, (std::vector<int32_t>{5, 10, 15}));
    EXPECT_EQ(gs->PING_INTERVAL, 25);
    EXPECT_EQ(gs->supportEmail, "help@x.in");
    EXPECT_TRUE(gs->showReferEarnBanner);         // "TRUE"
    EXPECT_TRUE(gs->isShowPlayWithFriendBanner);  // true
    const auto& c = Config_Server::Inst->_serverConfig;
    EXPECT_FLOAT_EQ(c.AV, 1.0f);
    EXPECT_EQ(c.PlayStore_AppMigration_StoreRedirectLink, "http://x/m-store");
    EXPECT_EQ(c.IV, 0);  // the iPhone keys are not read on this platform
    // "PLAYSTORE_AV" equals the app version: the socket connection opens, no popup.
    EXPECT_EQ(ManagersBuilt(), 1);
    EXPECT_FALSE(Shown("VersionUpdate"));
    EXPECT_EQ(DEDORSocketConnection::instance->socketAddress(),
              "ws://127.0.0.1:" + std::to_string(socketPort_) + "/socket.io/");

    // The same two keys again with their forms swapped: the interval now quoted, the banner flag
    // now bare. The reply is applied directly, without another request.
    Json bare = Reply();
    bare["PING_INTERVAL"] = "25";
    bare["SHOWBANNER"] = true;
    ASSERT_TRUE(Config_Server::Inst->ApplyConfigReply(bare.dump()));
    EXPECT_EQ(gs->PING_INTERVAL, 25);
    EXPECT_TRUE(gs->showReferEarnBanner);
}

TEST_F(ConfigTest, EmptyPongTimerLeavesAnEmptyListAndTheParseGoesOn) {
    Json r = Reply();
    r["PONG_TIMER"] = Json::array();
    Serve(r);
    LaunchAndRead();
    EXPECT_TRUE(GS::Inst->PONG_TIMEINTERVAL.empty());
    // The redirect link is read after the pong list, so its value proves that the empty list did
    // not end the parse.
    EXPECT_EQ(Config_Server::Inst->_serverConfig.playstore_StoreRedirectLink, "http://x/store");
    EXPECT_EQ(ManagersBuilt(), 1);
}

TEST_F(ConfigTest, MissingSupportMailKeepsEarlierValuesAndStopsTheStart) {
    Json r = Reply();
    r.erase("SUPPORT_MAIL");
    Serve(r);
    LaunchAndRead();
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Error, "Config Data Error !!", seq_));
    // Values are stored as they are read, with no rollback: the three pong times and the terms
    // link stay although the reply as a whole failed.
    EXPECT_EQ(GS::Inst->PONG_TIMEINTERVAL.size(), 3u);
    EXPECT_EQ(GS::Inst->termsAndConditon, "http://x/terms");
    EXPECT_EQ(GS::Inst->supportEmail, "");
    EXPECT_FALSE(GS::Inst->isShowPlayWithFriendBanner);  // after the failing key
    // Asked again after a pause, the overlay saying so; nothing goes on meanwhile.
    EXPECT_TRUE(Shown("LudoLoading"));
    EXPECT_EQ(client::LudoLoading::Inst->text->text, Config_Server::kRetryMessage);
    ASSERT_TRUE(StepUntil([&] { return http_.Count(kConfig) == 2; }));
    // The second reply lacks the key as well, so a repeated request alone must not open the
    // connection.
    EXPECT_EQ(ManagersBuilt(), 0);
    EXPECT_FALSE(Shown("VersionUpdate"));
    EXPECT_EQ(world_->screenName(), "SplashScreen");
    // Once the reply is whole, the start goes on and the overlay closes.
    Serve(Reply());
    // No new launch is needed: the running retry picks up the corrected reply.
    ASSERT_TRUE(StepUntil([&] { return ManagersBuilt() == 1; }));
    EXPECT_EQ(GS::Inst->supportEmail, "help@x.in");
    EXPECT_FALSE(Shown("LudoLoading"));
}

// A server that takes the request and never answers holds the start for the time limit only.
TEST_F(ConfigTest, ASilentServerIsAskedAgainAfterTheTimeLimit) {
    http_.SetReply(kConfig, Response{200, Reply().dump(), "application/json", 60000});
    Launch();
    // Set after Launch, since the tests use Config_Server::Inst only once a world exists. The
    // reply above is complete, so nothing but its lateness can make the request fail.
    Config_Server::Inst->configRequestTimeout = 0.3;
    ASSERT_TRUE(StepUntil([&] { return engine::log::Contains("Error >>>>>>>>> ", seq_); }));
    EXPECT_TRUE(Shown("LudoLoading"));
    EXPECT_EQ(client::LudoLoading::Inst->text->text, Config_Server::kRetryMessage);
    Serve(Reply());
    ASSERT_TRUE(StepUntil([&] { return ManagersBuilt() == 1; }));
    // One request that timed out and one that was answered; a higher count would mean the retry
    // overlapped itself.
    EXPECT_EQ(http_.Count(kConfig), 2);
    EXPECT_FALSE(Shown("LudoLoading"));
}

TEST_F(ConfigTest, ValueThatDoesNotConvertStopsAtItsKey) {
    Json r = Reply();
    // The reply is valid JSON, but "yes" is not accepted as a boolean. The support mail, read
    // earlier, is kept, while the download link, read later, stays empty.
    r["SHOWBANNER"] = "yes";
    Serve(r);
    LaunchAndRead();
    EXPECT_TRUE(engine::log::Contains("Config Data Error !!", seq_));
    EXPECT_FALSE(GS::Inst->mainTenanceMode);
    EXPECT_EQ(GS::Inst->supportEmail, "help@x.in");
    EXPECT_EQ(GS::Inst->playStoreDownloadLink, "");
    EXPECT_EQ(ManagersBuilt(), 0);
    ASSERT_TRUE(StepUntil([&] { return http_.Count(kConfig) == 2; }));  // asked again
}

TEST_F(ConfigTest, MaintenanceBeatsANewerVersion) {
    Json r = Reply();
    r["MAINTENANCE_MODE"] = "true";
    // 9.5 is above the app's 1.0, so by itself it would open the update popup. With both
    // conditions met, the test settles which is looked at first.
    r["PLAYSTORE_AV"] = 9.5;
    Serve(r);
    LaunchAndRead();
    // At 60 frames a second, 20 frames are about 0.33 s, enough for the slide to finish before the
    // position is compared.
    Step(20);  // the slide takes 0.2 s
    EXPECT_TRUE(Shown("MaintenanceMode"));
    EXPECT_FLOAT_EQ(world_->FindNode("Bg_MaintenanceMode")->position.y,
                    client::MaintenanceMode::kOpenY);
    EXPECT_FALSE(Shown("VersionUpdate"));
    EXPECT_EQ(ManagersBuilt(), 0);
}

// An announced version written as a bare JSON number compares by the digits it was written
// with: 1.10 is newer than 1.9, though the number 1.10 is 1.1.
TEST_F(ConfigTest, VersionsSentAsNumbersKeepTheirText) {
    const struct {
        // Against the app version 1.9 set below: 1.10 and 1.20 win because 10 and 20 exceed 9, 2
        // wins on its first part, 1.9 is equal and 1.8 is older.
        const char* av;
        bool newer;
    } cases[] = {{"1.10", true}, {"1.9", false}, {"1.20", true}, {"2", true}, {"1.8", false}};
    for (const auto& c : cases) {
        std::string body = Reply().dump();
        const std::string from = R"("PLAYSTORE_AV":"1.0")";
        // The number is put into the text by hand, because a Json number 1.10 would be written out
        // as 1.1 and the digits lost. The search relies on the compact form dump() gives, without
        // a space after the colon; if it found nothing, replace would throw.
        body.replace(body.find(from), from.size(), std::string(R"("PLAYSTORE_AV":)") + c.av);
        auto* cfg = world_ ? Config_Server::Inst : nullptr;
        if (!cfg) {
            // The first case launches the client, and later cases reuse it. Being offline keeps
            // the configuration routine from sending its own request, so the values come from the
            // direct calls below alone.
            client::platform::CurrentState().reachable = [] { return false; };
            Launch();
            Step(2);
            cfg = Config_Server::Inst;
        }
        cfg->VersionName = "1.9";
        ASSERT_TRUE(cfg->ApplyConfigReply(body)) << c.av;
        EXPECT_EQ(cfg->_serverConfig.AVText, c.av);
        EXPECT_EQ(client::IsNewerVersion(cfg->_serverConfig.AVText, cfg->VersionName), c.newer)
            << c.av;
    }
}

TEST_F(ConfigTest, NewerVersionOpensThePopupInsteadOfConnecting) {
    Json r = Reply();
    r["PLAYSTORE_AV"] = "1.10";  // dotted: newer than 1.0 (and than 1.9)
    Serve(r);
    LaunchAndRead();
    // Lets the popup finish its slide, as the position check needs its final place.
    Step(20);
    EXPECT_TRUE(Shown("VersionUpdate"));
    EXPECT_FLOAT_EQ(world_->FindNode("Bg_VersionUpdate")->position.y,
                    client::VersionUpdate::kOpenY);
    EXPECT_EQ(ManagersBuilt(), 0);
}

TEST_F(ConfigTest, OfflineNothingIsRequestedUntilReachabilityReturnsThenOneGet) {
    bool online = false;
    // The lambda holds a reference, so setting online further down changes what the running client
    // sees.
    client::platform::CurrentState().reachable = [&] { return online; };
    Serve(Reply());
    Launch();
    Step(300);  // five seconds of frames offline
    EXPECT_EQ(http_.Count(kConfig), 0);
    online = true;
    ASSERT_TRUE(StepUntil([&] { return ManagersBuilt() == 1; }));
    // Another second of frames after connecting, to catch a request repeated by mistake.
    Step(60);
    EXPECT_EQ(http_.Count(kConfig), 1);
}

TEST_F(ConfigTest, FailedRequestIsRepeatedAfterAGrowingPause) {
    http_.SetReply(kConfig, 500, "down");
    // Counts failures by their log lines. The line appears when a request has failed, so waiting
    // for it places the test at the start of the following pause, which a request count could not
    // do.
    auto errors = [&] {
        int n = 0;
        for (const auto& l : engine::log::Since(seq_))
            if (l.text.find("Error >>>>>>>>> ") != std::string::npos) ++n;
        return n;
    };
    Launch();
    ASSERT_TRUE(StepUntil([&] { return errors() == 1; }));
    // 50 frames are about 0.83 s.
    Step(50);  // less than the first pause of one second
    EXPECT_EQ(http_.Count(kConfig), 1);
    ASSERT_TRUE(StepUntil([&] { return errors() == 2; }));
    EXPECT_EQ(http_.Count(kConfig), 2);
    // 100 frames are about 1.67 s. That would outlast the first pause, so a pause that did not
    // grow would show here as a third request.
    Step(100);  // less than the second pause of two seconds
    EXPECT_EQ(http_.Count(kConfig), 2);
    Serve(Reply());
    ASSERT_TRUE(StepUntil([&] { return ManagersBuilt() == 1; }));
    EXPECT_EQ(http_.Count(kConfig), 3);
}

// The internet probe runs once beside the configuration: a failure puts the notice in the
// loading overlay, a success shows nothing.
TEST_F(ConfigTest, AFailedInternetProbeShowsTheNotice) {
    // Offline, the configuration sends nothing and cannot fail, so the logged "Error" and the
    // overlay can come only from the probe.
    client::platform::CurrentState().reachable = [] { return false; };
    for (int status : {503, 200}) {
        http_.SetReply("/probe", status, "x");
        // Moved forward for each round; otherwise the second round would find the "Error" of the
        // first and stop waiting at once.
        seq_ = engine::log::NextSeq();
        Launch();
        ASSERT_TRUE(StepUntil([&] {
            return engine::log::Contains("Error", seq_) || engine::log::Contains("Success", seq_);
        }));
        Step();
        EXPECT_EQ(Shown("LudoLoading"), status != 200) << status;
        if (status != 200) {
            EXPECT_EQ(client::LudoLoading::Inst->text->text, "Please check your internet...");
        }
        // The server's count runs on across both rounds: 1 after the 503 launch, 2 after the 200
        // launch, so one probe per launch.
        EXPECT_EQ(http_.Count("/probe"), status == 200 ? 2 : 1);
        // Ends this client so that the next round launches a new one, without the notice of the
        // first.
        world_.reset();
    }
}

// Parts compare as numbers, so 1.10 is above 1.9 because 10 is above 9. A missing part counts as
// zero: 1.0 equals 1, while 1.0.1 is above 1.0.
TEST(Versions, CompareAsDottedVersions) {
    const struct {
        const char *a, *b;
        int cmp;
    } cases[] = {{"1.10", "1.9", 1}, {"1.9", "1.10", -1}, {"1.5", "1.6", -1}, {"1.6", "1.5", 1},
                 {"1.0", "1", 0},    {"2", "1.9", 1},     {"1.5", "1.5", 0},  {"1.0.1", "1.0", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(client::CompareVersions(c.a, c.b), c.cmp) << c.a << " vs " << c.b;
}

}  // namespace

// The configuration uses port 3000 and the socket 3001, and one scheme option decides both: https
// also gives wss. The option takes http or https, so wss is refused, as is --ca-file without a
// value.
TEST(ServerAddresses, TheSchemeOptionSetsBothAddresses) {
    struct Case {
        std::vector<const char*> args;
        const char* config;  // "" when the options are refused
        const char* socket;
    } cases[] = {
        {{"ludo"}, "http://127.0.0.1:3000", "ws://127.0.0.1:3001/"},
        {{"ludo", "--host", "game.example", "--scheme", "https", "--ca-file", "/tmp/ca.pem"},
         "https://game.example:3000",
         "wss://game.example:3001/"},
        {{"ludo", "--scheme", "http"}, "http://127.0.0.1:3000", "ws://127.0.0.1:3001/"},
        // A host that is not this device is spoken to over TLS unless cleartext is asked for.
        {{"ludo", "--host", "game.example"},
         "https://game.example:3000",
         "wss://game.example:3001/"},
        {{"ludo", "--host", "192.0.2.7", "--scheme", "http"},
         "http://192.0.2.7:3000",
         "ws://192.0.2.7:3001/"},
        {{"ludo", "--host", "localhost"}, "http://localhost:3000", "ws://localhost:3001/"},
        {{"ludo", "--scheme", "wss"}, "", ""},
        {{"ludo", "--ca-file"}, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        // The casts drop const from string literals, so the parser must not write into its
        // arguments.
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        std::string error;
        auto o = client::ParseOptions(static_cast<int>(argv.size()), argv.data(), error);
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "defaults");
        if (std::string(c.config).empty()) {
            EXPECT_FALSE(o);
            EXPECT_FALSE(error.empty());
            // A refused command line yields no options, so the address checks below would read an
            // empty optional.
            continue;
        }
        ASSERT_TRUE(o) << error;
        EXPECT_EQ(client::ConfigBaseUrl(client::ToStartupSettings(*o)), c.config);
        EXPECT_EQ(client::SocketBaseUrl(client::ToStartupSettings(*o)), c.socket);
    }
    std::string error;
    const char* args[] = {"ludo", "--scheme", "https", "--ca-file", "/tmp/ca.pem"};
    auto o = client::ParseOptions(5, const_cast<char**>(args), error);
    ASSERT_TRUE(o);
    client::SetStartupSettings(client::ToStartupSettings(*o));
    EXPECT_EQ(Config_Server::getConfigURL(), "https://127.0.0.1:3000/ludo/getGameConfig");
    EXPECT_EQ(client::CurrentStartupSettings().caFile, "/tmp/ca.pem");
    // The settings are shared by the whole process; putting the defaults back keeps later tests
    // from using https and the CA file.
    client::SetStartupSettings(client::StartupSettings{});
}
