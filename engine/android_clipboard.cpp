#include "engine/android_clipboard.h"

#include "engine/android_bridge.h"

namespace engine::android {

namespace {

ObjectPtr ClipboardService() {
    return AsObject(CurrentActivity()->Call("getSystemService", {std::string("clipboard")}));
}

}  // namespace

void SetClipboardText(const std::string& text) {
    // The label is the clip's description for the user; the text is what a paste gives.
    Value clip = Bridge::Get().CallStatic("android.content.ClipData", "newPlainText",
                                          {std::string("Ludo"), text});
    ClipboardService()->Call("setPrimaryClip", {AsObject(clip)});
}

std::string ClipboardText() {
    Value clip = ClipboardService()->Call("getPrimaryClip");
    if (clip.index() == 0) return {};
    Value text = AsObject(AsObject(clip)->Call("getItemAt", {0}))->Call("getText");
    // A CharSequence that is no String (a styled text) reads as its plain characters.
    if (auto* o = std::get_if<ObjectPtr>(&text); o && *o) return AsString((*o)->Call("toString"));
    return text.index() == 0 ? std::string() : AsString(text);
}

}  // namespace engine::android
