#pragma once

// The certificate authorities every HTTP request trusts: the system's, plus the one of
// `--ca-file` for a private server. Peer and host-name checks stay on, as libcurl has them.

namespace client {

// Applies the trust of this run's options to a libcurl easy handle.
void ApplyServerTrust(void* curlEasy);

}  // namespace client
