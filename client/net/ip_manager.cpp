/*
 * Walks the system's interface list and returns the first address of the wanted family as text, or
 * an empty string when there is none or the list cannot be read.
 */
#include "client/net/ip_manager.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace client {

std::string IPManager::GetIP(ADDRESSFAM family) {
    const int want = family == ADDRESSFAM::IPv4 ? AF_INET : AF_INET6;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    for (ifaddrs* it = list; it && found.empty(); it = it->ifa_next) {
        // An interface can have no address at all, so the pointer is tested before its family is
        // read.
        if (!it->ifa_addr || it->ifa_addr->sa_family != want) continue;
        if (!(it->ifa_flags & IFF_UP) || (it->ifa_flags & IFF_LOOPBACK)) continue;
        char text[INET6_ADDRSTRLEN] = {};
        const void* addr =
            want == AF_INET
                ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr)
                : static_cast<const void*>(
                      &reinterpret_cast<sockaddr_in6*>(it->ifa_addr)->sin6_addr);
        if (inet_ntop(want, addr, text, sizeof text)) found = text;
    }
    // The text was copied into found, so the list can go.
    freeifaddrs(list);
    return found;
}

}  // namespace client
