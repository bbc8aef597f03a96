#pragma once

// The packed asset archive "ludoassetbundle": a zip file the build makes from assets/. Entries are
// found by name, whatever folder of the archive holds them:
//   - sprites: any "<name>.png";
//   - sounds: any "<name>.wav" or "<name>.ogg";
//   - animations (one clip): "animations/<name>.json", e.g.
//       {"sprites": ["dice1", "dice2"], "fps": 12, "loop": true}
//       {"keys": [{"time": 0, "scale": [1,1,1], "rotation": [0,0,0]}, ...], "loop": false}
//   - animators (named states of an AnimationPlayer): "animators/<name>.json",
//       {"states": {"Idle": <clip>, "Roll": <clip>}};
//   - templates: the archive's "manifest.json" lists their names ({"templates": ["Token", ...]});
//     the node trees themselves are code, registered in the world's template registry under the
//     same names. Template(name) answers the name when the archive lists it and the world knows it.
// A missing archive, a missing name or a broken entry answers none and logs; nothing throws.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/widgets.h"

struct zip;

namespace engine {

class AssetArchive {
  public:
    using Bytes = std::vector<uint8_t>;

    // Opens the zip file; null (and a log line) when it is missing or not a zip.
    static std::unique_ptr<AssetArchive> Open(const std::string& path);
    ~AssetArchive();
    AssetArchive(const AssetArchive&) = delete;
    AssetArchive& operator=(const AssetArchive&) = delete;

    // The archive the renderer and the audio read from (null: none loaded).
    static AssetArchive* Current();
    static void SetCurrent(AssetArchive* a);

    const std::string& path() const { return path_; }

    bool HasSprite(const std::string& name) const { return sprites_.count(name) != 0; }
    std::optional<Bytes> SpriteData(const std::string& name) const;
    std::optional<Bytes> SoundData(const std::string& name) const;
    std::optional<std::string> Template(const std::string& name) const;
    std::optional<AnimationState> Animation(const std::string& name) const;
    std::optional<std::map<std::string, AnimationState>> Animator(const std::string& name) const;
    std::vector<std::string> SpriteNames() const;

    // Any entry by its full name inside the archive.
    std::optional<Bytes> Read(const std::string& entry) const;

  private:
    AssetArchive(std::string path, zip* z);
    std::optional<Bytes> ReadIndex(int64_t index) const;
    std::optional<Bytes> Lookup(const std::map<std::string, int64_t>& index,
                                const std::string& name, const char* kind) const;

    std::string path_;
    zip* zip_;
    std::map<std::string, int64_t> sprites_, sounds_, animations_, animators_;
    std::set<std::string> templates_;
};

}  // namespace engine
