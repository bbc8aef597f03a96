#pragma once

// No credential goes over the network in clear: an account token, an identity token, a store
// receipt or an advert reward token is sent over http or ws only to a loopback host (this
// device). A request that would carry one elsewhere is not sent; the log says why and the player
// sees an alert.
//
//   if (!CredentialMayGo(address, "the account token", "SP")) return;  // logged and shown

#include <string>
#include <string_view>

namespace client {

// 127.0.0.0/8, ::1 (bracketed or not) and the name "localhost".
bool IsLoopbackHost(std::string_view host);
// The host of an address "scheme://host[:port]/...", without brackets; empty when it has none.
std::string HostOf(std::string_view url);
// True for http:// and ws:// (no TLS).
bool IsCleartext(std::string_view url);

// Whether `what` (a credential, named for the log) may go to `url`; when not, logs that
// `request` was not sent and why, and shows the player an alert.
bool CredentialMayGo(std::string_view url, std::string_view what, std::string_view request);

// The alert's text.
inline constexpr const char* kCleartextAlert =
    "This server is reached without encryption, so the game does not send your sign-in or "
    "purchases to it.";

}  // namespace client
