#pragma once

// Sharing invites: the system share sheet, the WhatsApp messenger and the installed-app check.
// On Android these are share intents through the bridge; the desktop build has no share sheet, so
// a share puts the text on the clipboard and says so in a toast.

#include <string>

namespace client {

class ShareController {
  public:
    static constexpr const char* kWhatsAppPackage = "com.whatsapp";
    static constexpr const char* kChooserTitle = "invite Your Friend";
    static constexpr const char* kDesktopShareToast = "Invite copied to clipboard";

    // Shares `msg` followed directly by `url`.
    static void Share(const std::string& msg, const std::string& url);
    // The same, through WhatsApp only, when it is installed; otherwise only a log line.
    static void WhatsAppShare(const std::string& msg, const std::string& url);
    // Whether an app with exactly this package name is installed (always false off Android).
    static bool CheckIfAppInstalled(const std::string& packageName);

    // The text of the last share that went out (for tests and the automation port).
    static const std::string& LastShared();
};

}  // namespace client
