/*
 * Keeps encoded pictures by name in one process-wide map and hands out entries that share the
 * bytes, so a caller's entry stays usable after a replacement or release.
 */
#include "engine/runtime_sprites.h"

#include <map>

namespace engine::runtime_sprites {

namespace {
struct Store {
    std::map<std::string, Entry> entries;
    uint64_t nextGeneration = 1;
};
Store& S() {
    static Store s;
    return s;
}
}  // namespace

void Register(const std::string& name, std::vector<uint8_t> encoded) {
    // One counter serves all names, so a name released and registered again still gets a new
    // generation.
    S().entries[name] = {std::make_shared<const std::vector<uint8_t>>(std::move(encoded)),
                         S().nextGeneration++};
}

void Release(const std::string& name) {
    S().entries.erase(name);
}

std::optional<Entry> Find(const std::string& name) {
    auto it = S().entries.find(name);
    if (it == S().entries.end()) return std::nullopt;
    return it->second;
}

}  // namespace engine::runtime_sprites
