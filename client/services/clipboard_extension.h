#pragma once

// The system clipboard.

#include <string>

namespace client {

class ClipboardExtension {
  public:
    // Puts `str` into the system copy buffer.
    static void CopyToClipboard(const std::string& str);
};

}  // namespace client
