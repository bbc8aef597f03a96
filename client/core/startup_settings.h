#pragma once

// The settings of this run that the game's layers read: where the game server is, the internet
// probe's address, the account of the desktop Google sign-in and the deep link that opened the
// app. The program fills them once at start (from its command line) and hands them down here;
// until then they hold the build's defaults.
//
//   const StartupSettings& s = CurrentStartupSettings();
//   std::string url = ConfigBaseUrl(s) + "/ludo/getGameConfig";

#include <string>
#include <string_view>

// The build's default scheme of the server's addresses ("http" or "https"; the socket follows
// with "ws" or "wss").
#ifndef LUDO_SERVER_SCHEME
#define LUDO_SERVER_SCHEME "http"
#endif

namespace client {

inline constexpr bool kDefaultTls = std::string_view(LUDO_SERVER_SCHEME) == "https";

struct StartupSettings {
    std::string host = "127.0.0.1";
    int configPort = 3000;
    int socketPort = 3001;
    // https and wss instead of http and ws, with the certificate and host name checked.
    bool tls = kDefaultTls;
    std::string caFile;         // one more certificate authority to trust (a private server's)
    std::string probeUrl;       // empty: the configuration endpoint
    std::string googleAccount;  // the account the desktop Google sign-in answers with
    std::string link;           // the deep link that opened the app
    int localWinScore = 200;    // the score that ends a game played on this device
    std::string dataDir;        // writable data (the stored settings' folder); empty: none
    std::string testDiceSeed;   // a test run's fixed dice seed (hex); empty: drawn
};

// The server's addresses: "http(s)://host:configPort" (no slash at the end) and
// "ws(s)://host:socketPort/".
std::string ConfigBaseUrl(const StartupSettings& s);
std::string SocketBaseUrl(const StartupSettings& s);

const StartupSettings& CurrentStartupSettings();
void SetStartupSettings(const StartupSettings& settings);

}  // namespace client
