/*
 * Holds encoded byte buffers by name in one process-wide table, stamping each registration with a
 * new generation number.
 */
#include "engine/runtime_sprites.h"

#include <map>

namespace engine::runtime_sprites {

namespace {
struct Store {
    // std::less<> lets Find search by string_view without building a string.
    std::map<std::string, Entry, std::less<>> entries;
    uint64_t nextGeneration = 1;
};
Store& S() {
    static Store s;
    return s;
}
}  // namespace

void Register(const std::string& name, std::vector<uint8_t> encoded) {
    // Release leaves the counter alone, so a sole name registered, released and registered again
    // goes from 1 to 2.
    S().entries[name] = {std::make_shared<const std::vector<uint8_t>>(std::move(encoded)),
                         S().nextGeneration++};
}

void Release(const std::string& name) {
    if (auto it = S().entries.find(name); it != S().entries.end()) S().entries.erase(it);
}

std::optional<Entry> Find(std::string_view name) {
    auto it = S().entries.find(name);
    if (it == S().entries.end()) return std::nullopt;
    return it->second;
}

}  // namespace engine::runtime_sprites
