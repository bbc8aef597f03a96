/*
 * Turns each version into a list of numbers and compares the lists from the left, so the first
 * part that differs decides. Numbers rather than text make 1.10 newer than 1.9.
 */
#include "client/core/version_compare.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace client {

namespace {

// "1.10.0" gives {1, 10, 0} and then, without its trailing zeros, {1, 10}. An empty text gives an
// empty list, which compares equal to "0".
std::vector<uint64_t> Parts(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '"')) v.remove_prefix(1);
    std::vector<uint64_t> parts;
    size_t i = 0;
    while (i <= v.size()) {
        size_t dot = v.find('.', i);
        std::string_view part = v.substr(i, dot == std::string_view::npos ? v.npos : dot - i);
        uint64_t n = 0;
        for (char c : part) {
            if (c < '0' || c > '9') break;
            n = n * 10 + static_cast<uint64_t>(c - '0');
            // Stops before n can overflow: a value of at most 2^60, times ten plus nine, still
            // fits in 64 bits.
            if (n > (1ull << 60)) break;
        }
        parts.push_back(n);
        if (dot == std::string_view::npos) break;
        i = dot + 1;
    }
    while (!parts.empty() && parts.back() == 0) parts.pop_back();
    return parts;
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b) {
    auto pa = Parts(a), pb = Parts(b);
    for (size_t i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        uint64_t x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace client
