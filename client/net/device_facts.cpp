/*
 * Takes the model from the DMI entry in sysfs, the kind from the build target and the system from
 * uname, with a fallback text where a read fails.
 */
#include "client/net/device_facts.h"

#include <sys/utsname.h>

#include <fstream>

namespace client::device {

std::string Model() {
    std::ifstream in("/sys/class/dmi/id/product_name");
    std::string name;
    // A file that did not open leaves the name empty, which gives "PC" below.
    std::getline(in, name);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
    return name.empty() ? "PC" : name;
}

std::string Kind() {
#if defined(__ANDROID__)
    return "Handheld";
#else
    return "Desktop";
#endif
}

std::string OperatingSystem() {
    utsname u{};
    if (uname(&u) != 0) return "Unknown";
    return std::string(u.sysname) + " " + u.release + " " + u.machine;
}

}  // namespace client::device
