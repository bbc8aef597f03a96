/*
 * Passes the reachability question to the platform layer, whose answer can be replaced.
 */
#include "client/core/network_check.h"

#include "client/core/platform_calls.h"

namespace client {

NetworkCheck* NetworkCheck::Inst = nullptr;

bool NetworkCheck::IsInternetConnection() {
    return platform::NetworkReachable();
}

}  // namespace client
