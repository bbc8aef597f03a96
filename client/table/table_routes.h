#pragma once

// The table's handlers of server messages: the turn ("UTS", "RC", "MUK", "KUK", "TUT"), the table
// join and its snapshot ("GTI", "TAD", "JT", "CB"), a leaver, the result, the rejoin, the power
// counts and an empty power; and the steps some of them take before their values are used.
// Registered once, from the table's start-up; each reaches the table screen's components, or logs
// that they are not there.

namespace client {

void RegisterTableRoutes();

}  // namespace client
