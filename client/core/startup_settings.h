#pragma once

// The settings of this run that the game's layers read: where the game server is, the internet
// probe's address, the account of the desktop Google sign-in and the deep link that opened the
// app. The program fills them once at start (from its command line) and hands them down here;
// until then they hold the build's defaults.
//
//   const StartupSettings& s = CurrentStartupSettings();
//   std::string url = "http://" + s.host + ":" + std::to_string(s.configPort) + "/...";

#include <string>

namespace client {

struct StartupSettings {
    std::string host = "127.0.0.1";
    int configPort = 3000;
    int socketPort = 3001;
    std::string probeUrl;       // empty: the configuration endpoint
    std::string googleAccount;  // the account the desktop Google sign-in answers with
    std::string link;           // the deep link that opened the app
};

const StartupSettings& CurrentStartupSettings();
void SetStartupSettings(const StartupSettings& settings);

}  // namespace client
