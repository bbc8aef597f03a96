#pragma once

// What the start-up screens ask of the game server's connection, which lives in the layer above
// them (client/net/): that layer sets these when its connection component is made, and clears
// them when it goes. Until then each call logs that the connection is not built yet.
//
//   ServerHooks::Connect();                       // the version check let the app go on
//   ServerHooks::Set({.connect = [] { ... }});    // client/net/dedor_socket_connection.cpp

#include <functional>
#include <string>

namespace client {

class ServerHooks {
  public:
    struct Calls {
        std::function<void()> connect;           // opens the socket connection
        std::function<void()> leaveTable;        // sends "LT" for the signed-in user
        std::function<std::string()> stateName;  // the connection's state ("None" without one)
        // Reads the start-up configuration reply into ServerConfig and GS, key by key; false at
        // the first key that does not read (what was read before stays).
        std::function<bool(const std::string& body)> applyConfigReply;
    };

    static void Set(Calls calls);
    static void Clear();

    static void Connect();
    static void LeaveTable();
    static std::string StateName();
    static bool ApplyConfigReply(const std::string& body);
};

}  // namespace client
