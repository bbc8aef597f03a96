#pragma once

// Config_Server: the app's own version and device type, the game server's addresses, and the
// start-up configuration routine: wait for the network, GET the configuration reply, load the
// asset archive, store the reply (ServerConfig and GS), then open the maintenance screen, the
// version-update popup or the socket connection.
//
//   Config_Server::Inst->Version, ->deviceTyp              // sent as "av" and "det"
//   Config_Server::Inst->ServerUrl                         // the socket connection's address
//   Config_Server::Inst->_serverConfig.playStore_VersionFrom

#include <string>

#include "client/core/server_config.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace client {

class Config_Server : public engine::Component {
  public:
    static Config_Server* Inst;

    float Version = 0;
    // The version name the number came from ("1.10"): versions compare as dotted versions.
    std::string VersionName;
    std::string deviceTyp;
    std::string ServerUrl;
    ServerConfig _serverConfig;
    std::string appBundleName;

    // http(s)://<host>:<config port>/ludo/getGameConfig (the build's settings, or the command
    // line).
    static std::string getConfigURL();

    engine::Routine CheckHTTPCall();
    void CheckVersionUpdate();

    // Reads the reply's keys in order into ServerConfig and GS; false (after "Config Data Error
    // !!") at the first key that is missing or does not convert, keeping what was read before.
    // Versions keep the text they were written with, a bare JSON number included (1.10 is not
    // 1.1).
    bool ApplyConfigReply(const std::string& body);
    bool IsIPhone() const { return deviceTyp == "ios"; }

    // Retry delays of a failed configuration request, in real seconds.
    static constexpr double kFirstRetryDelay = 1.0;
    static constexpr double kMaxRetryDelay = 5.0;
    // A request that has no answer within this many seconds fails like any other.
    double configRequestTimeout = 10.0;
    // What the loading overlay says while the configuration is asked for again.
    static constexpr const char* kRetryMessage = "Connecting to the server...";

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace client
