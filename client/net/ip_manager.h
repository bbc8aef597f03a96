#pragma once

// The device's own network address, as the sign-up request reports it.
//
//   std::string ip = IPManager::GetIP(ADDRESSFAM::IPv4);  // "192.168.1.20", or "" offline

#include <string>

namespace client {

enum class ADDRESSFAM { IPv4, IPv6 };

struct IPManager {
    // The address of the first interface that is up and is not the loopback; empty when none.
    static std::string GetIP(ADDRESSFAM family);
};

}  // namespace client
