#pragma once

// The automation port's `state`: {"screen", "socketState", "GS": {...}} plus the sections other
// areas add (the table adds "table" while a table screen shows).
//
//   AddAutomationStateSection("table", [] { return TableStateJson(); });  // null: left out

#include <functional>
#include <string>

#include "client/core/server_value.h"

namespace client {

Json GlobalStateJson();  // the members of GS by their names
Json AutomationState();
void AddAutomationStateSection(const std::string& key, std::function<Json()> section);
// Installs AutomationState as the automation port's state provider.
void RegisterAutomationState();

}  // namespace client
