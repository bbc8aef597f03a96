#pragma once

#include <string_view>

namespace client {

// Compares two dotted versions ("1.10" > "1.9" > "1.5"; "1" == "1.0"): -1, 0 or 1. Each part is
// its leading digits as a number; a missing part counts 0.
int CompareVersions(std::string_view a, std::string_view b);
inline bool IsNewerVersion(std::string_view candidate, std::string_view current) {
    return CompareVersions(candidate, current) > 0;
}

}  // namespace client
