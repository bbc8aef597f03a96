#pragma once

// The shop's handlers of server messages: the power-pack list, the coin credit's answer, the
// shop closing when the balance changes, the buy-coins popup when a game request is refused, and
// the credits asked for again once signed in. Registered once; each reaches its component's live
// instance, or logs that it is not there.

namespace client {

void RegisterShopRoutes();

}  // namespace client
