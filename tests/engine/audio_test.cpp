#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/asset_archive.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A second of a quiet tone as a 16-bit mono WAV.
std::string ToneWav() {
    const uint32_t rate = 22050, samples = rate;
    std::string w;
    auto u32 = [&](uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
    w += "RIFF";
    u32(36 + samples * 2);
    w += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    w += "data";
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) u16(static_cast<uint16_t>((i % 50) * 200));
    return w;
}

std::unique_ptr<AssetArchive> SoundArchive() {
    fs::path path = fs::temp_directory_path() / ("ludo_sounds_" + std::to_string(getpid()));
    fs::remove(path);
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE, &err);
    for (const char* name : {"sounds/dice.wav", "sounds/move.wav"}) {
        std::string wav = ToneWav();
        void* copy = malloc(wav.size());
        memcpy(copy, wav.data(), wav.size());
        zip_file_add(z, name, zip_source_buffer(z, copy, wav.size(), 1), 0);
    }
    zip_close(z);
    return AssetArchive::Open(path.string());
}

TEST(Audio, PlayingAClipOnASourceCutsTheOneThatWasPlaying) {
    // SDL's dummy driver plays in real time without a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto archive = SoundArchive();
    ASSERT_NE(archive, nullptr);
    AssetArchive::SetCurrent(archive.get());
    auto audio = MixerAudio::Open();
    ASSERT_NE(audio, nullptr);
    AudioBackend::SetCurrent(audio.get());

    World world;
    auto* a = world.screenRoot().AddChild("SoundManager")->AddComponent<AudioSource>();
    auto* b = world.screenRoot().AddChild("Other")->AddComponent<AudioSource>();
    a->PlayClip("dice");
    int first = a->channel;
    ASSERT_GE(first, 0);
    EXPECT_TRUE(a->isPlaying());
    b->PlayClip("move");  // another source: both play
    EXPECT_TRUE(a->isPlaying());
    EXPECT_EQ(Mix_Playing(-1), 2);
    a->PlayClip("move");
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    EXPECT_EQ(Mix_Playing(-1), 2);  // the dice clip was cut, not mixed under the new one
    a->Stop();
    EXPECT_FALSE(a->isPlaying());

    // A clip that ends by itself frees its channel for the next clip; the source that played
    // the first one must not see or cut the second.
    b->Stop();
    a->PlayClip("dice");
    int aVoice = a->channel;
    Mix_HaltChannel(-1);  // the dice clip ends
    b->PlayClip("move");  // most likely on the channel the dice clip had
    EXPECT_FALSE(a->isPlaying());
    a->Stop();
    EXPECT_TRUE(b->isPlaying());
    a->channel = aVoice;
    a->PlayClip("dice");  // cutting its own old voice leaves b's clip alone
    EXPECT_TRUE(b->isPlaying());
    EXPECT_EQ(Mix_Playing(-1), 2);
    a->Stop();
    b->Stop();

    uint64_t since = log::NextSeq();
    a->PlayClip("missing");
    EXPECT_TRUE(log::Contains(log::Level::Error, "no sound named \"missing\"", since));
    EXPECT_FALSE(a->isPlaying());

    AudioBackend::SetCurrent(nullptr);
    audio.reset();
    AssetArchive::SetCurrent(nullptr);
}

TEST(Audio, WithoutABackendClipsOnlyLog) {
    World world;
    auto* s = world.screenRoot().AddChild("Sound")->AddComponent<AudioSource>();
    uint64_t since = log::NextSeq();
    s->PlayClip("dice");
    EXPECT_TRUE(log::Contains("sound: dice", since));
    EXPECT_FALSE(s->isPlaying());
}

}  // namespace
}  // namespace engine
