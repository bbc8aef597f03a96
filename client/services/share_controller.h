#pragma once

// Sharing invites: the system share sheet, the WhatsApp messenger and the installed-app check,
// as Android share intents through the bridge (on the desktop the bridge's activity puts the
// shared text on the clipboard and says so in a toast).

#include <string>

namespace client {

class ShareController {
  public:
    static constexpr const char* kWhatsAppPackage = "com.whatsapp";
    static constexpr const char* kChooserTitle = "invite Your Friend";

    // Shares `msg` followed directly by `url`.
    static void Share(const std::string& msg, const std::string& url);
    // The same, through WhatsApp only, when it is installed; otherwise only a log line.
    static void WhatsAppShare(const std::string& msg, const std::string& url);
    // Whether an app with exactly this package name is installed (always false off Android).
    static bool CheckIfAppInstalled(const std::string& packageName);
};

}  // namespace client
