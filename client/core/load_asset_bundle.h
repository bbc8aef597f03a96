#pragma once

// LoadAssetBundle: loads the packed asset archive "ludoassetbundle" during start-up and hands out
// its sprites, templates and animations by name (none when no archive is loaded or the name is
// absent).
//
//   if (auto s = LoadAssetBundle::Inst->SetBackUISprite("board_skin")) image->sprite = *s;

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/widgets.h"

namespace engine {
class AssetArchive;
}

namespace client {

class LoadAssetBundle : public engine::Component {
  public:
    static LoadAssetBundle* Inst;

    LoadAssetBundle();
    ~LoadAssetBundle() override;

    // The loaded archive, or null.
    engine::AssetArchive* bundle() const { return bundle_.get(); }

    // Loads <read-only data>/AssetBundles/<assetBundleName>, then waits one frame.
    engine::Routine LoadAsseBundleNew(std::string assetBundleName);
    // The same load at once. An archive already open from that file is kept (re-opening it would
    // only throw away the pictures decoded from it). False when the file does not open.
    bool OpenArchive(const std::string& assetBundleName);

    // The sprite's name when the archive holds it.
    std::optional<std::string> SetBackUISprite(const std::string& name) const;
    // The template's name when the archive lists it and the world knows how to build it.
    std::optional<std::string> Returnprefab(const std::string& name) const;
    std::optional<std::map<std::string, engine::AnimationState>> ReturnAnimator(
        const std::string& name) const;
    std::optional<engine::AnimationState> ReturnAnimation(const std::string& name) const;

    // <program folder>/data, where the read-only archive lies.
    static std::string ReadOnlyDataFolder();
    // Replaces that folder (tests); empty restores it.
    static void SetReadOnlyDataFolder(std::string folder);

  protected:
    void Awake() override { Inst = this; }
    void OnDestroy() override;

  private:
    std::unique_ptr<engine::AssetArchive> bundle_;
    std::string bundlePath_;
};

}  // namespace client
