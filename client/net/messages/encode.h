#pragma once

// The requests' encoders: each writes its request as the envelope {"en", "data"} that leaves
// through the connection, with the "data" keys in the order the server expects (the tests hold
// each request kind's exact text).
//
//   Json envelope = Encode(RollRequest{0, "tb-1", "normal"});
//   // {"en":"RC","data":{"si":0,"tbid":"tb-1","rollType":"normal"}}

#include <vector>

#include "client/core/server_value.h"
#include "client/net/messages/requests.h"

namespace client::messages {

Json Encode(const ClientRequest& request);
// A move's capture records as the "kill" array.
Json EncodeCaptures(const std::vector<CaptureRecord>& kills);

}  // namespace client::messages
