/*
 * Runs the asset bundle loader against a real zip file in a temporary folder. The fixture points
 * the loader at that folder and adds it to a small world; a test writes the archive if it wants
 * one, calls Load() to run the loading routine over a few frames, and then asks for assets by
 * name.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <memory>
#include <string>

#include "client/core/load_asset_bundle.h"
#include "client/core/set_assets.h"
#include "engine/asset_archive.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace {

class AssetBundle : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir_ = std::filesystem::temp_directory_path() / ("bundle_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "AssetBundles");
        client::LoadAssetBundle::SetReadOnlyDataFolder(dir_.string());
        loader_ =
            world_.persistentRoot().AddChild("Loader")->AddComponent<client::LoadAssetBundle>();
    }
    void TearDown() override {
        // The folder is a static setting that outlives the fixture, so it is cleared before the
        // folder is deleted.
        client::LoadAssetBundle::SetReadOnlyDataFolder("");
        std::filesystem::remove_all(dir_);
    }
    // A zip with one sprite entry, as the asset build packs them.
    void WriteArchive(const std::string& sprite) {
        std::string path = (dir_ / "AssetBundles" / "ludoassetbundle").string();
        int err = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        static const char png[] = "\x89PNG\r\n\x1a\n";
        // libzip reads the buffer only in zip_close, and the last argument 0 tells it not to free
        // the memory; a static array meets both needs. The size leaves out the terminating NUL.
        zip_source_t* src = zip_source_buffer(z, png, sizeof png - 1, 0);
        zip_file_add(z, ("sprites/" + sprite + ".png").c_str(), src, ZIP_FL_OVERWRITE);
        ASSERT_EQ(zip_close(z), 0);
    }
    void Load() {
        world_.scheduler().Start(loader_->LoadAsseBundleNew("ludoassetbundle"));
        // The routine is driven by the world's scheduler, so frames must pass before its result
        // can be checked.
        for (int i = 0; i < 3; ++i) world_.Step(1.0 / 60);
    }

    std::filesystem::path dir_;
    engine::World world_;
    client::LoadAssetBundle* loader_ = nullptr;
};

TEST_F(AssetBundle, LooksUpSpritesByNameAndAnswersNoneForAnAbsentName) {
    WriteArchive("board_skin");
    Load();
    ASSERT_NE(loader_->bundle(), nullptr);
    EXPECT_EQ(loader_->SetBackUISprite("board_skin"), "board_skin");
    EXPECT_EQ(loader_->SetBackUISprite("absent"), std::nullopt);
    EXPECT_EQ(loader_->ReturnAnimation("absent"), std::nullopt);

    // SetAssets shows the sprite when its screen starts.
    engine::Node* n = world_.screenRoot().AddChild("Skin");
    auto* img = n->AddComponent<engine::Image>();
    // The name has to be set before the next step, in which the component starts and uses it.
    n->AddComponent<client::SetAssets>()->oname = "board_skin";
    world_.Step(1.0 / 60);
    EXPECT_EQ(img->sprite, "board_skin");
}

TEST_F(AssetBundle, MissingArchiveIsLoggedAndEveryLookupAnswersNone) {
    // Taken before loading, so that only messages logged from here on can satisfy the check.
    uint64_t seq = engine::log::NextSeq();
    Load();
    EXPECT_TRUE(engine::log::Contains(engine::log::Level::Error, "Bundle Not Load >>>>>>>>>", seq));
    EXPECT_EQ(loader_->bundle(), nullptr);
    EXPECT_EQ(loader_->SetBackUISprite("board_skin"), std::nullopt);
    EXPECT_EQ(loader_->Returnprefab("Token"), std::nullopt);
}

}  // namespace
