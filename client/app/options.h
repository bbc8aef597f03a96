#pragma once

// The desktop program's command line: the build's settings, overridable at start.

#include <optional>
#include <string>

#include "client/core/startup_settings.h"

namespace client {

struct Options {
    std::string host = "127.0.0.1";
    // https and wss instead of http and ws, with the certificate and host name checked.
    bool tls = kDefaultTls;
    std::string caFile;  // one more certificate authority to trust (a private server's)
    int configPort = 3000;
    int socketPort = 3001;
    std::string probeUrl;  // empty: the configuration endpoint (the public internet may be away)
    std::string dataDir;   // writable data (stored settings); empty: the user's data folder
    bool headless = false;
    bool manualClock = false;
    int automationPort = 0;     // 0: no automation port
    std::string googleAccount;  // the account the desktop sign-in stand-in answers with
    std::string link;           // the deep link that opened the app
    int localWinScore = 200;    // the score that ends a game played on this device
    std::string verifyFile;     // check this game record, print the verdict and stop
    std::string testDiceSeed;   // with --automation: this run's dice seed (32 hex digits)
    bool help = false;
};

// Parses argv; on a bad argument returns nothing and fills `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
std::string UsageText();

// What the game's layers read of the options (main() hands it down with SetStartupSettings).
StartupSettings ToStartupSettings(const Options& o);

}  // namespace client
