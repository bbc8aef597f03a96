// How the HTTP requests reach a server: TLS 1.2 at least, and no redirect out of https. Against
// a real HTTPS server (node) whose certificate the run trusts as a private authority (--ca-file).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "client/core/config_http.h"
#include "client/core/startup_settings.h"
#include "client/services/async_http_get.h"
#include "client/services/web.h"
#include "common/local_http_server.h"
#include "common/step_until.h"
#include "common/tls_test_tools.h"
#include "connection_server.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace {

namespace fs = std::filesystem;

// Runs each test against a node HTTPS server of its own. Setup makes a fresh certificate in a
// temporary directory and names that same certificate as the client's CA file, so the server's
// chain verifies without touching the system's store. The process id and the test name in the path
// keep parallel runs apart. WebGet and ConfigGet bring two different HTTP clients to one Outcome,
// so a test can hold both to the same expectations.
class HttpTls : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        dir_ = fs::temp_directory_path() /
               ("http-tls-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        ASSERT_TRUE(tls_test::MakeCertificate(dir_, "local", "IP:127.0.0.1"));
        client::StartupSettings o;
        o.caFile = (dir_ / "local.crt").string();
        client::SetStartupSettings(o);
        client::CreateWeb(world_);
        world_.Step(1.0 / 60);
    }
    void TearDown() override {
        // Back to the defaults before the directory goes, so that no later test in this process is
        // left with a CA path to a deleted file.
        client::SetStartupSettings({});
        fs::remove_all(dir_);
    }
    std::unique_ptr<ConnectionServer> Serve(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{(dir_ / "local.crt").string(), (dir_ / "local.key").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<ConnectionServer>("127.0.0.1", "https_server.js", args);
    }
    static std::string At(const ConnectionServer& s, const std::string& path) {
        return "https://127.0.0.1:" + std::to_string(s.port()) + path;
    }
    struct Outcome {
        bool called = false, failed = false;
        std::string text;
    };
    // The callback fills the local outcome while the world is stepped. If it has not come by the
    // limit, `called` stays false and so does `failed`, so `failed` alone does not prove an
    // answer.
    Outcome WebGet(const std::string& url) {
        Outcome o;
        client::Web::Inst->Get(url, [&o](const std::string& text, bool failed) {
            o = {true, failed, text};
        });
        testing_frames::StepUntil(
            world_, [&] { return o.called; }, 10);
        return o;
    }
    // Needs no world: it polls for at most 1000 x 10 ms = 10 s. On failure `text` holds the error
    // instead of the body.
    static Outcome ConfigGet(const std::string& url) {
        auto req = client::HttpGet::Start(url, 10);
        for (int i = 0; i < 1000 && !req->done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return {req->done(), req->failed(), req->failed() ? req->error() : req->body()};
    }

    fs::path dir_;
    engine::World world_;
};

TEST_F(HttpTls, ARedirectDoesNotLeaveHttps) {
    testing_http::Server plain;
    // Answers every path with 200, so a client that did follow the redirect would report success
    // and "in clear".
    plain.ReplyToAll(200, "in clear", "text/plain");
    auto server = Serve({"--redirect-to", plain.Url("/landing")});
    // Within https a redirect is followed.
    Outcome hop = WebGet(At(*server, "/hop"));
    EXPECT_FALSE(hop.failed) << hop.text;
    EXPECT_EQ(hop.text, "secure");
    // Out of it, it is not: the request never reaches the cleartext address.
    for (const Outcome& o :
         {WebGet(At(*server, "/redirect")), ConfigGet(At(*server, "/redirect"))}) {
        EXPECT_TRUE(o.called);
        EXPECT_TRUE(o.failed) << o.text;
    }
    // One request from each client arrived, so both failures come from the redirect and not from
    // the connection.
    EXPECT_EQ(server->Count("request /redirect"), 2);
    EXPECT_EQ(plain.Count(), 0);
}

// A server that speaks nothing newer than TLS 1.1 is refused by every HTTP request, by the
// client's own floor (client_http_tls_floor runs this where the system's OpenSSL would speak it).
TEST_F(HttpTls, AServerOfTls11AtMostIsRefused) {
    auto server = Serve({"--tls-max", "TLSv1.1"});
    const std::string without = tls_test::ProtocolWithoutAFloor(server->port());
    if (without != "TLSv1.1")
        GTEST_SKIP() << "this system's OpenSSL refuses TLS 1.1 by itself (" << without
                     << "); client_http_tls_floor runs this test where it does not";
    // Taken after the probe above, so whatever that connection added is already in the baseline.
    const int probes = server->Count("request ");
    Outcome web = WebGet(At(*server, "/"));
    EXPECT_TRUE(web.failed);
    EXPECT_NE(web.text.find("SSL"), std::string::npos) << web.text;
    Outcome config = ConfigGet(At(*server, "/"));
    EXPECT_TRUE(config.failed) << config.text;
    client::AsyncHttpGet async(At(*server, "/"), 10000);
    for (int i = 0; i < 1000 && !async.Poll(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(async.done());
    EXPECT_FALSE(async.result().ok);
    EXPECT_EQ(async.result().status, 0) << "no answer came";
    // None of the three clients got as far as sending a request: the count has not moved since the
    // probe.
    EXPECT_EQ(server->Count("request "), probes);
}

}  // namespace
