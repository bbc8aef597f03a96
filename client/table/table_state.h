#pragma once

// The table's section of the automation port's state: the turn controller's members, the tokens
// and the seat panels (null while no table screen shows).

#include "client/core/server_value.h"

namespace client {

Json TableStateJson();

}  // namespace client
