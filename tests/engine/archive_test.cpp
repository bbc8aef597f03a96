/*
 * Builds small zip files in the temporary folder and checks what the asset archive reads back from
 * them. Sprites, sounds, animations and animators are found by bare name, their folder and
 * extension being left out, while templates need both a manifest entry and a registration in the
 * world. The other tests cover failure: a missing or broken entry gives an empty answer, and an
 * archive that can't be opened gives null. Log checks take a sequence number first, so older
 * messages don't count.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/asset_archive.h"
#include "engine/log.h"
#include "engine/world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Writes a zip with the given entries (name, content).
std::string MakeZip(const std::string& file, std::vector<std::pair<std::string, std::string>> e) {
    // The process id keeps test runs going on at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("ludo_archive_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string path = (dir / file).string();
    fs::remove(path);
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    for (auto& [name, body] : e) {
        // The last argument of zip_source_buffer hands the copy over to libzip, which frees it, so
        // it has to come from malloc. The extra byte keeps the allocation from being of size zero
        // for an empty body.
        void* copy = malloc(body.size() + 1);
        memcpy(copy, body.data(), body.size());
        zip_source_t* src = zip_source_buffer(z, copy, body.size(), 1);
        zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
    }
    // libzip reads the buffers and writes the file only on closing, so the archive doesn't exist
    // before this succeeds.
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

TEST(AssetArchive, FindsEntriesByNameAndKind) {
    World world;
    // Registered before the lookup; "Listed" in the manifest below deliberately has no such
    // registration.
    world.RegisterTemplate("Token", [](Node& p) { return p.AddChild("Token"); });
    std::string path =
        MakeZip("bundle",
                {{"sprites/dice1.png", "PNGDATA"},
                 {"sounds/move.wav", "RIFF"},
                 {"animations/roll.json", R"({"sprites":["dice1","dice2"],"fps":8,"loop":false})"},
                 {"animations/pulse.json",
                  R"({"keys":[{"time":0,"scale":[1,1,1]},{"time":0.5,"scale":[1.2,1.2,1]}]})"},
                 {"animators/dice.json", R"({"states":{"Idle":{"sprites":["dice1"]},
                                                         "Roll":{"sprites":["dice1","dice2"]}}})"},
                 {"manifest.json", R"({"templates":["Token","Listed"]})"}});
    auto a = AssetArchive::Open(path);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->HasSprite("dice1"));
    auto png = a->SpriteData("dice1");
    ASSERT_TRUE(png);
    // The bytes come back as stored. They are no real picture, so nothing may try to decode them
    // here.
    EXPECT_EQ(std::string(png->begin(), png->end()), "PNGDATA");
    EXPECT_TRUE(a->SoundData("move"));

    auto roll = a->Animation("roll");
    ASSERT_TRUE(roll);
    EXPECT_EQ(roll->sprites, (std::vector<std::string>{"dice1", "dice2"}));
    EXPECT_FLOAT_EQ(roll->framesPerSecond, 8);
    EXPECT_FALSE(roll->loop);
    auto pulse = a->Animation("pulse");
    ASSERT_TRUE(pulse);
    ASSERT_EQ(pulse->keys.size(), 2u);
    EXPECT_FLOAT_EQ(pulse->keys[1].scale.x, 1.2f);
    auto dice = a->Animator("dice");
    ASSERT_TRUE(dice);
    // Each key under "states" becomes one entry, here Idle and Roll.
    EXPECT_EQ(dice->size(), 2u);
    EXPECT_EQ(dice->at("Roll").sprites.size(), 2u);

    EXPECT_EQ(a->Template("Token"), "Token");
    // Listed but not registered, or registered but not listed: none.
    EXPECT_FALSE(a->Template("Listed"));
    // Registered now, but the manifest doesn't name it, so the lookup still finds nothing.
    world.RegisterTemplate("Unlisted", [](Node& p) { return p.AddChild("U"); });
    EXPECT_FALSE(a->Template("Unlisted"));
}

TEST(AssetArchive, MissingNamesAndBrokenEntriesAnswerNoneAndLog) {
    // The two entries fail differently: the first isn't JSON at all, the second is valid JSON
    // without the "states" object.
    std::string path = MakeZip("broken", {{"animations/bad.json", "{not json"},
                                          {"animators/flat.json", R"({"no":"states"})"}});
    auto a = AssetArchive::Open(path);
    // Broken entries don't keep the archive from opening; they show up when they are asked for.
    ASSERT_NE(a, nullptr);
    uint64_t since = log::NextSeq();
    EXPECT_FALSE(a->SpriteData("Playing_BlueToken"));
    EXPECT_TRUE(log::Contains(log::Level::Error, "no sprite named \"Playing_BlueToken\"", since));
    EXPECT_FALSE(a->SoundData("nothing"));
    EXPECT_FALSE(a->Animation("bad"));
    EXPECT_FALSE(a->Animator("flat"));
    EXPECT_FALSE(a->Template("Token"));  // no manifest at all
}

TEST(AssetArchive, MissingOrNonZipArchiveIsNone) {
    uint64_t since = log::NextSeq();
    EXPECT_EQ(AssetArchive::Open("/nonexistent/AssetBundles/ludoassetbundle"), nullptr);
    EXPECT_TRUE(log::Contains(log::Level::Error, "not opened", since));
    // The second kind of failure: the file exists and can be read, but its content is no zip.
    fs::path junk = fs::temp_directory_path() / ("ludo_junk_" + std::to_string(getpid()));
    FILE* f = fopen(junk.c_str(), "w");
    fputs("this is not a zip file", f);
    fclose(f);
    EXPECT_EQ(AssetArchive::Open(junk.string()), nullptr);
    fs::remove(junk);
}

}  // namespace
}  // namespace engine
