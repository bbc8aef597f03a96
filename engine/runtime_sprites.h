#pragma once

// Sprites that come at run time (downloaded pictures) rather than from the archive: encoded PNG
// or JPEG bytes under a name. The renderer looks a sprite name up here first, then in the
// archive. Frame thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::runtime_sprites {

struct Entry {
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    uint64_t generation = 0;  // changes whenever the name gets new bytes
};

void Register(const std::string& name, std::vector<uint8_t> encoded);
void Release(const std::string& name);
std::optional<Entry> Find(std::string_view name);

}  // namespace engine::runtime_sprites
