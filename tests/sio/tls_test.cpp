// wss:// against the node server with a certificate made for the test: trusted through the CA file
// option it connects; untrusted, or made out to another name, it is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "frame_loop.h"
#include "test_server.h"

namespace sio_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A self-signed certificate for `name` (DNS or IP), written to dir/<stem>.{crt,key}.
void makeCertificate(const fs::path& dir, const std::string& stem, const std::string& san) {
    std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
        "-nodes -days 1 -subj /CN=sio-test -addext subjectAltName=" +
        san + " -keyout '" + (dir / (stem + ".key")).string() + "' -out '" +
        (dir / (stem + ".crt")).string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class Tls : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // directory.
        dir_ = fs::temp_directory_path() / ("sio-tls-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Only this certificate names the address the tests connect to; the second one is valid
        // but belongs to a different host.
        makeCertificate(dir_, "local", "IP:127.0.0.1");
        makeCertificate(dir_, "other", "DNS:other.example");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::unique_ptr<TestServer> serve(const std::string& stem) {
        // The server takes the certificate and then the key after --tls. The returned pointer owns
        // the process, which ends when the pointer goes out of scope.
        return std::make_unique<TestServer>(
            ServerKind::node, std::vector<std::string>{"--tls", (dir_ / (stem + ".crt")).string(),
                                                       (dir_ / (stem + ".key")).string()});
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

}  // namespace
}  // namespace sio_test
