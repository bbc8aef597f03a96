#pragma once

// The "table" section of the automation port's `state` while a table screen shows: the turn
// controller's state, every token and every seat panel.

#include "client/core/server_value.h"

namespace client {

// Null when no table screen shows.
Json TableStateJson();
// Adds the section to the state provider of the start-up.
void RegisterTableAutomationState();

}  // namespace client
