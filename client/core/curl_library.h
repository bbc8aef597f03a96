#pragma once

// libcurl is opened on a thread of its own, beside the window's start, instead of by the program
// loader before main(). The game calls libcurl's functions as ever; the first call waits for the
// library (usually open by then). Missing, it is logged and every transfer fails at once.

namespace client {

// Starts opening libcurl now (once; later calls do nothing).
void OpenCurlAhead();

}  // namespace client
