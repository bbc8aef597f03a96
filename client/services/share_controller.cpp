#include "client/services/share_controller.h"

#include "client/core/platform_calls.h"
#include "client/services/clipboard_extension.h"
#include "engine/log.h"

namespace client {

namespace {

std::string& Last() {
    static std::string s;
    return s;
}

// What the share sheet gets: the message, then the link, with nothing between them.
void SendShare(const std::string& text, const char* package) {
    Last() = text;
#ifdef __ANDROID__
    // Android: ACTION_SEND intent of type text/plain with EXTRA_TEXT, optionally bound to
    // `package`, started through createChooser(intent, kChooserTitle). The object-level bridge
    // for intents is not built yet; the text still reaches the clipboard.
    engine::log::Error("share intent not built yet on this platform ({})", package ? package : "");
#else
    (void)package;
#endif
    ClipboardExtension::CopyToClipboard(text);
    platform::ShowToast(ShareController::kDesktopShareToast);
}

}  // namespace

void ShareController::Share(const std::string& msg, const std::string& url) {
    SendShare(msg + url, nullptr);
}

void ShareController::WhatsAppShare(const std::string& msg, const std::string& url) {
    if (!CheckIfAppInstalled(kWhatsAppPackage)) {
        engine::log::Info("WhatsApp is not installed; nothing shared");
        return;
    }
    SendShare(msg + url, kWhatsAppPackage);
}

bool ShareController::CheckIfAppInstalled(const std::string& packageName) {
#ifdef __ANDROID__
    // Android: getPackageManager().getInstalledPackages(1), compared name by name (exact match).
    engine::log::Error("installed-app check not built yet on this platform ({})", packageName);
    return false;
#else
    (void)packageName;
    return false;
#endif
}

const std::string& ShareController::LastShared() {
    return Last();
}

}  // namespace client
