// No credential goes on a cleartext socket but to this device: the connection against the real
// socket.io server listening on an address of this machine that is not loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <filesystem>
#include <memory>

#include "client/core/alert_popup.h"
#include "client/core/cleartext_guard.h"
#include "client/core/config_server.h"
#include "client/core/startup_settings.h"
#include "client/net/dedor_socket_connection.h"
#include "common/step_until.h"
#include "connection_server.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/settings.h"
#include "engine/widgets.h"
#include "engine/world.h"

using client::Json;

namespace {

// An IPv4 address of this machine that others can reach (not loopback); empty when it has none.
std::string OutsideAddress() {
    // The first IPv4 interface that is up and not loopback wins, so with several the choice
    // follows the system's order. A failed getifaddrs gives the same empty result as having no
    // such address, and the fixture then skips.
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    std::string found;
    for (ifaddrs* a = list; a && found.empty(); a = a->ifa_next) {
        // An interface can be listed without an address, so the null test has to come before the
        // family is read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP) ||
            (a->ifa_flags & IFF_LOOPBACK))
            continue;
        // Zero filled, so if inet_ntop failed, the text would stay empty and the loop would go on
        // to the next interface.
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text,
                    sizeof text);
        found = text;
    }
    ::freeifaddrs(list);
    return found;
}

// Builds a client that talks in clear to a server on the outside address. The server comes first
// because its port goes into the startup settings, and those are in place before the world and its
// connection are created.
class Cleartext : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        address_ = OutsideAddress();
        // A skip here leaves SetUp at once and the test body does not run, but TearDown still
        // does, with the later members null or empty.
        if (address_.empty()) GTEST_SKIP() << "this machine has no address but loopback";
        server_ = std::make_unique<ConnectionServer>(address_);
        // The process id keeps runs going on at the same time out of each other's directory.
        dir_ = std::filesystem::temp_directory_path() / ("cleartext_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        settings_ = std::make_unique<engine::Settings>((dir_ / "prefs.db").string());
        // Only a raw pointer is handed over; settings_ stays the owner, so the pointer must be
        // cleared before the object goes.
        engine::Settings::SetCurrent(settings_.get());
        client::StartupSettings o;
        o.host = address_;
        o.socketPort = server_->port();
        o.tls = false;  // --scheme http, given on purpose
        client::SetStartupSettings(o);
        world_ = std::make_unique<engine::World>();
        engine::Node* keep = world_->persistentRoot().AddChild("Keep");
        keep->AddComponent<client::Config_Server>();
        engine::Node* alert = keep->AddChild("AlertPopUP");
        // Zero scale is the hidden state; the test takes a scale of one to mean that the alert was
        // shown.
        alert->scale = engine::Vec3::Zero();
        alert_ = alert->AddComponent<client::AlertPopUP>();
        alert_->msgText = alert->AddChild("msgText")->AddComponent<engine::Text>();
        conn_ = client::CreateSocketConnection(*world_);
        world_->Step(1.0 / 60);
    }
    // The order matters: the world goes first, while the settings its components may use still
    // exist, then the current pointer is cleared before its object is destroyed, and the directory
    // is removed last, after the preferences are closed. Resetting the startup settings keeps this
    // address from later tests in the process.
    void TearDown() override {
        world_.reset();
        engine::Settings::SetCurrent(nullptr);
        settings_.reset();
        client::SetStartupSettings({});
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    bool StepUntil(const std::function<bool()>& done) {
        return testing_frames::StepUntil(*world_, done, 10);
    }
    static Json Request(const char* text) { return Json::parse(text); }

    std::string address_;
    std::unique_ptr<ConnectionServer> server_;
    std::filesystem::path dir_;
    std::unique_ptr<engine::Settings> settings_;
    std::unique_ptr<engine::World> world_;
    // Points into a node of world_, so it dangles once the world is reset.
    client::AlertPopUP* alert_ = nullptr;
    client::DEDORSocketConnection* conn_ = nullptr;
};

// Connecting in clear is allowed; the refusal is made for each request, by what it carries. So one
// open connection turns down five requests, then passes two, and the first refused request goes
// out once the target is loopback.
TEST_F(Cleartext, NoCredentialIsWrittenToAnotherHostInClear) {
    conn_->Connect();
    ASSERT_TRUE(StepUntil([&] { return conn_->IsConnected(); }));
    EXPECT_EQ(conn_->socketAddress(),
              "ws://" + address_ + ":" + std::to_string(server_->port()) + "/socket.io/");
    // The second text has to match the log's wording. The event alone does not decide it:
    // COINSUPDATE is named a store receipt or advert reward tokens according to its keys. Every
    // credential value contains SECRET, which the scan of the server's lines relies on.
    const struct {
        const char* request;
        const char* carries;
    } refused[] = {
        {R"({"en":"SP","data":{"_id":"u-7","ult":"guest","at":"SECRET-account-token"}})",
         "the account token"},
        {R"({"en":"SP","data":{"_id":"","ult":"google","oft":"SECRET.id.token"}})",
         "an identity token"},
        {R"({"en":"COINSUPDATE","data":{"type":"iap","receipt":"SECRET.receipt"}})",
         "a store receipt"},
        {R"({"en":"COINSUPDATE","data":{"type":"ads","tokens":["SECRET.reward"]}})",
         "advert reward tokens"},
        {R"({"en":"SP","data":{"_id":"","password":"SECRET-pass"}})", "a password"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.request);
        // Hidden again for each row, so that a scale of one can only come from this row's refusal.
        alert_->node()->scale = engine::Vec3::Zero();
        // Taken before sending, so the search covers only what is logged from this request on.
        uint64_t seq = engine::log::NextSeq();
        conn_->SendData(Request(r.request));
        EXPECT_TRUE(engine::log::Contains(std::string(" not sent: it carries ") + r.carries +
                                              ", and " + address_ +
                                              " is reached without encryption (ws)",
                                          seq));
        EXPECT_EQ(alert_->node()->scale, engine::Vec3::One());
        EXPECT_EQ(alert_->msgText->text, client::kCleartextAlert);
    }
    // What carries no credential still goes: a new guest's sign-up (with an empty "at" key),
    // then a request that marks the end.
    conn_->SendData(Request(R"({"en":"SP","data":{"_id":"","ult":"guest","at":""}})"));
    conn_->SendData(Request(R"({"en":"GETBOOT","data":{}})"));
    // GETBOOT is sent last on an ordered stream, so once it has arrived, anything sent earlier on
    // that connection should have arrived too.
    ASSERT_TRUE(server_->WaitCount("req ", 2, 5));
    // Extra frames give a request still held back the chance to go out before the exact count is
    // checked.
    for (int i = 0; i < 10; ++i) world_->Step(1.0 / 60);
    const auto lines = server_->Lines("req ");
    ASSERT_EQ(lines.size(), 2u);
    // The server's line holds the request as an escaped string, so the quotes searched for have
    // backslashes before them.
    EXPECT_NE(lines[0].find("\\\"en\\\":\\\"SP\\\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("GETBOOT"), std::string::npos) << lines[1];
    for (const auto& line : lines) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;

    // The same credential to this device in clear goes out.
    ConnectionServer local;
    // The same connection object is pointed at a second server on loopback, so the request is
    // unchanged and only the address differs.
    conn_->SocketConnectionStart("ws://127.0.0.1:" + std::to_string(local.port()) + "/");
    ASSERT_TRUE(StepUntil([&] { return conn_->IsConnected(); }));
    conn_->SendData(Request(refused[0].request));
    ASSERT_TRUE(local.WaitCount("req ", 1, 5));
    EXPECT_NE(local.Lines("req ")[0].find("SECRET-account-token"), std::string::npos);
}

TEST(CleartextGuard, LoopbackHostsAndAddresses) {
    for (const char* host : {"127.0.0.1", "127.8.9.10", "::1", "[::1]", "localhost", "LOCALHOST"})
        EXPECT_TRUE(client::IsLoopbackHost(host)) << host;
    for (const char* host : {"", "0.0.0.0", "192.0.2.2", "::", "::ffff:10.1.1.1", "128.0.0.1",
                             "localhost.example", "example.org"})
        EXPECT_FALSE(client::IsLoopbackHost(host)) << host;
    // Scheme, user, port, path and IPv6 brackets are all stripped, so the result can be given to
    // IsLoopbackHost.
    EXPECT_EQ(client::HostOf("ws://[::1]:3001/socket.io/"), "::1");
    EXPECT_EQ(client::HostOf("http://user@game.example:3000/x"), "game.example");
    EXPECT_EQ(client::HostOf("https://game.example"), "game.example");
    EXPECT_TRUE(client::IsCleartext("HTTP://x/"));
    EXPECT_FALSE(client::IsCleartext("wss://x/"));
    // Either condition is enough: the first address is encrypted but remote, the second is in
    // clear but local.
    EXPECT_TRUE(client::CredentialMayGo("wss://game.example/", "the account token", "SP"));
    EXPECT_TRUE(client::CredentialMayGo("ws://localhost:1/", "the account token", "SP"));
}

}  // namespace
