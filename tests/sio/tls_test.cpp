// wss:// against the node server with a certificate made for the test: trusted through the CA file
// option it connects; untrusted, or made out to another name, it is refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "../common/tls_test_tools.h"
#include "frame_loop.h"
#include "test_server.h"

namespace sio_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class Tls : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("sio-tls-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        ASSERT_TRUE(tls_test::MakeCertificate(dir_, "local", "IP:127.0.0.1"));
        ASSERT_TRUE(tls_test::MakeCertificate(dir_, "other", "DNS:other.example"));
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::unique_ptr<TestServer> serve(const std::string& stem, const char* tlsMax = nullptr) {
        std::vector<std::string> args{"--tls", (dir_ / (stem + ".crt")).string(),
                                      (dir_ / (stem + ".key")).string()};
        if (tlsMax) args.insert(args.end(), {"--tls-max", tlsMax});
        return std::make_unique<TestServer>(ServerKind::node, args);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(Tls, TrustedCertificateConnectsAndCarriesEvents) {
    auto server = serve("local");
    sio::Options options;
    options.caFile = file("local.crt");
    FrameLoop loop("wss://127.0.0.1:" + std::to_string(server->port()) + "/socket.io/", options);
    loop.listen("echo");
    ASSERT_TRUE(loop.waitFor("connect"));
    loop.client().emit("echo", "over TLS");
    ASSERT_TRUE(loop.waitFor("event", "echo"));
    // An event's value is the array of its arguments, so one string comes back as an array of one.
    EXPECT_EQ(loop.last("event")->value, sio::Json::array({"over TLS"}));
}

TEST_F(Tls, UntrustedOrMisnamedCertificatesAreRefused) {
    struct Case {
        const char* label;
        const char* serverCert;
        const char* caFile;  // nullptr: the system's trust store only
    };
    // Each case breaks one condition only. The first has the right name but no trust; the second
    // is trusted through its own CA file, so the name alone must cause the refusal.
    const std::vector<Case> cases = {
        {"self-signed, not trusted", "local", nullptr},
        {"trusted, but for another name", "other", "other.crt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto server = serve(c.serverCert);
        sio::Options options;
        // Without this the client would keep trying after the first failure.
        options.reconnection = false;
        if (c.caFile) options.caFile = file(c.caFile);
        FrameLoop loop("wss://127.0.0.1:" + std::to_string(server->port()) + "/", options);
        ASSERT_TRUE(loop.waitFor("connect_error", {}, 1, 5s));
        auto message = loop.last("connect_error")->value["message"].get<std::string>();
        // A refused connection or a timeout would raise connect_error too, so the text has to show
        // that the certificate check was the cause.
        EXPECT_NE(message.find("certificate verify failed"), std::string::npos) << message;
        EXPECT_EQ(loop.count("connect"), 0);
    }
}

// A server that speaks nothing newer than TLS 1.1 is refused, by the client's own floor: the
// test runs where this system's OpenSSL would speak TLS 1.1 (ctest's sio_tls_floor sets
// OPENSSL_CONF to tests/common/old-tls-openssl.cnf).
TEST_F(Tls, AServerOfTls11AtMostIsRefused) {
    auto server = serve("local", "TLSv1.1");
    const std::string without = tls_test::ProtocolWithoutAFloor(server->port());
    if (without != "TLSv1.1")
        GTEST_SKIP() << "this system's OpenSSL refuses TLS 1.1 by itself (" << without
                     << "); sio_tls_floor runs this test where it does not";
    sio::Options options;
    options.reconnection = false;
    options.caFile = file("local.crt");
    FrameLoop loop("wss://127.0.0.1:" + std::to_string(server->port()) + "/", options);
    ASSERT_TRUE(loop.waitFor("connect_error", {}, 1, 5s));
    auto message = loop.last("connect_error")->value["message"].get<std::string>();
    EXPECT_NE(message.find("protocol version"), std::string::npos) << message;
    EXPECT_EQ(loop.count("connect"), 0);
}

}  // namespace
}  // namespace sio_test
