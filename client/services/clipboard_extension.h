#pragma once

// The system clipboard.

#include <string>

namespace client {

class ClipboardExtension {
  public:
    // Puts `str` into the system copy buffer.
    static void CopyToClipboard(const std::string& str);
    // What was last put there by the game (the desktop build also keeps it for tests).
    static const std::string& LastCopied();
};

}  // namespace client
