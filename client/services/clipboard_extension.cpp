/*
 * Forwards text for the system clipboard to the engine's platform layer.
 */
#include "client/services/clipboard_extension.h"

#include "engine/platform.h"

namespace client {

void ClipboardExtension::CopyToClipboard(const std::string& str) {
    engine::platform::SetClipboardText(str);
}

}  // namespace client
