#pragma once

// Tools of the TLS tests: a self-signed certificate made for the test, and the TLS version a
// client with no floor of its own gets from a server under this process's OpenSSL configuration.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tls_test {

// A self-signed certificate for `san` ("IP:127.0.0.1", "DNS:other.example"), written to
// dir/<stem>.crt and dir/<stem>.key; it is its own authority. False when openssl failed.
inline bool MakeCertificate(const std::filesystem::path& dir, const std::string& stem,
                            const std::string& san) {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
        "-subj /CN=ludo-test -addext subjectAltName=" +
        san + " -keyout '" + (dir / (stem + ".key")).string() + "' -out '" +
        (dir / (stem + ".crt")).string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// "TLSv1.1", "TLSv1.3", ...: what `openssl s_client` (this process's OpenSSL configuration, no
// floor of its own) settles with the server on 127.0.0.1:port; "" when the handshake fails.
// A test of a client's own floor against an old server runs only where this is the old version:
// OpenSSL 3 refuses TLS 1.1 at its default security level, so such a test runs under
// OPENSSL_CONF=tests/common/old-tls-openssl.cnf (its own CTest entry).
inline std::string ProtocolWithoutAFloor(int port) {
    const std::string command =
        "openssl s_client -brief -connect 127.0.0.1:" + std::to_string(port) + " </dev/null 2>&1";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    const std::string tag = "Protocol version: ";
    const size_t at = out.find(tag);
    if (at == std::string::npos) return {};
    const size_t from = at + tag.size();
    return out.substr(from, out.find('\n', from) - from);
}

}  // namespace tls_test
