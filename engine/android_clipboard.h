#pragma once

// The clipboard of an Android device, reached through the bridge while it runs on Java: the
// current activity's "clipboard" service (android.content.ClipboardManager) holds a plain-text
// clip (android.content.ClipData). engine/platform.h uses it on the phone. A bridge error is
// thrown to the caller.

#include <string>

namespace engine::android {

void SetClipboardText(const std::string& text);
// The text of the clip now held; empty when there is none.
std::string ClipboardText();

}  // namespace engine::android
