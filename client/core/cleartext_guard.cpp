/*
 * Decides whether a request that carries a credential may leave the device. CredentialMayGo takes
 * the scheme and the host out of the address and refuses http and ws unless the host is loopback;
 * a refusal is logged and shown in the alert popup.
 */
#include "client/core/cleartext_guard.h"

#include <arpa/inet.h>

#include "client/core/alert_popup.h"
#include "engine/log.h"

namespace client {

namespace {

// Touches ASCII letters only, so the result does not depend on the locale.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string_view Scheme(std::string_view url) {
    size_t colon = url.find("://");
    return colon == std::string_view::npos ? std::string_view() : url.substr(0, colon);
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
    std::string h = Lower(host);
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    if (h == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, h.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

std::string HostOf(std::string_view url) {
    size_t start = url.find("://");
    if (start == std::string_view::npos) return {};
    std::string_view rest = url.substr(start + 3);
    // Path and query go first, so that an "@" inside them is not taken for the end of a user name.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == '[') {
        size_t close = rest.find(']');
        return std::string(close == std::string_view::npos ? rest.substr(1)
                                                           : rest.substr(1, close - 1));
    }
    return std::string(rest.substr(0, rest.find(':')));
}

bool IsCleartext(std::string_view url) {
    std::string scheme = Lower(Scheme(url));
    return scheme == "http" || scheme == "ws";
}

bool CredentialMayGo(std::string_view url, std::string_view what, std::string_view request) {
    const std::string host = HostOf(url);
    if (!IsCleartext(url) || IsLoopbackHost(host)) return true;
    engine::log::Error(
        "Request {} not sent: it carries {}, and {} is reached without encryption ({}); only "
        "this device (loopback) is spoken to in clear",
        request, what, host.empty() ? std::string(url) : host, Lower(Scheme(url)));
    if (AlertPopUP::Inst) AlertPopUP::Inst->OnReceiveAlertMessage(std::string(kCleartextAlert));
    return false;
}

}  // namespace client
