/*
 * Keeps at most one asset archive open and answers lookups by name from it. OpenArchive builds the
 * path, opens the file and publishes it through AssetArchive::SetCurrent, while bundle_ keeps the
 * ownership. That shared pointer must therefore be cleared before bundle_ lets go of an archive it
 * still points to. The lookups give nullopt until an open has succeeded.
 */
#include "client/core/load_asset_bundle.h"

#include <filesystem>

#include "engine/asset_archive.h"
#include "engine/log.h"
#include "engine/world.h"

namespace client {

LoadAssetBundle* LoadAssetBundle::Inst = nullptr;

namespace {
// A function-local static is built on first use, so the folder can be set from any start-up code.
// Empty means no override.
std::string& DataFolderOverride() {
    static std::string folder;
    return folder;
}
}  // namespace

LoadAssetBundle::LoadAssetBundle() = default;

LoadAssetBundle::~LoadAssetBundle() {
    // Another archive may have become current since, and that one is left alone.
    if (bundle_ && engine::AssetArchive::Current() == bundle_.get())
        engine::AssetArchive::SetCurrent(nullptr);
}

void LoadAssetBundle::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

std::string LoadAssetBundle::ReadOnlyDataFolder() {
    if (!DataFolderOverride().empty()) return DataFolderOverride();
    std::error_code ec;
    // The link names the running binary, so the result does not depend on the working directory:
    // /opt/ludo/client gives /opt/ludo/data.
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "data";
    return (exe.parent_path() / "data").string();
}

void LoadAssetBundle::SetReadOnlyDataFolder(std::string folder) {
    DataFolderOverride() = std::move(folder);
}

bool LoadAssetBundle::OpenArchive(const std::string& assetBundleName) {
    std::string path =
        (std::filesystem::path(ReadOnlyDataFolder()) / "AssetBundles" / assetBundleName).string();
    if (bundle_ && path == bundlePath_) return true;
    if (bundle_) {
        // Assets already taken from it stay with their users (sprites are cached by name).
        if (engine::AssetArchive::Current() == bundle_.get())
            engine::AssetArchive::SetCurrent(nullptr);
        bundle_.reset();
    }
    bundle_ = engine::AssetArchive::Open(path);
    // The previous archive is already closed here, so after a failed open the lookups find
    // nothing.
    bundlePath_ = bundle_ ? path : std::string();
    if (!bundle_) {
        engine::log::Error("Bundle Not Load >>>>>>>>>");
        return false;
    }
    engine::AssetArchive::SetCurrent(bundle_.get());
    return true;
}

engine::Routine LoadAssetBundle::LoadAsseBundleNew(std::string assetBundleName) {
    OpenArchive(assetBundleName);
    co_await engine::NextFrame();
}

std::optional<std::string> LoadAssetBundle::SetBackUISprite(const std::string& name) const {
    if (!bundle_ || !bundle_->HasSprite(name)) return std::nullopt;
    return name;
}

std::optional<std::string> LoadAssetBundle::Returnprefab(const std::string& name) const {
    if (!bundle_) return std::nullopt;
    return bundle_->Template(name);
}

std::optional<std::map<std::string, engine::AnimationState>> LoadAssetBundle::ReturnAnimator(
    const std::string& name) const {
    if (!bundle_) return std::nullopt;
    return bundle_->Animator(name);
}

std::optional<engine::AnimationState> LoadAssetBundle::ReturnAnimation(
    const std::string& name) const {
    if (!bundle_) return std::nullopt;
    return bundle_->Animation(name);
}

}  // namespace client
