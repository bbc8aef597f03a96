#pragma once

// How every HTTP request reaches a server: web protocols only, TLS 1.2 at least, the system's
// certificate authorities plus the one of `--ca-file` for a private server, and no redirect from
// https to anything else. Peer and host-name checks stay on, as libcurl has them.

#include <string>

namespace client {

// Applies these rules to a libcurl easy handle about to fetch `url`.
void ApplyServerTrust(void* curlEasy, const std::string& url);

}  // namespace client
