/*
 * Checks when table sounds reach the audio back end, with a recorder in place of real playback.
 * The recorder becomes the current back end once the table is built and is withdrawn before the
 * table is torn down.
 */
#include "client/services/sound_manager.h"

#include <string>
#include <vector>

#include "table_fixture.h"

namespace client::testing {
namespace {

// An audio back end that remembers what it was asked to do.
struct RecordingAudio : engine::AudioBackend {
    std::vector<std::string> played;
    std::vector<int> stopped;
    int next = 1;
    int playing = -1;
    // Channels count up from 1, and a negative cut means there is nothing to stop. Only the newest
    // channel counts as playing.
    int Play(const std::string& clip, float, int cut) override {
        if (cut >= 0) Stop(cut);
        played.push_back(clip);
        return playing = next++;
    }
    void Stop(int channel) override {
        stopped.push_back(channel);
        if (channel == playing) playing = -1;
    }
    bool IsPlaying(int channel) const override { return channel == playing; }
};

class Sound : public TableTest {
  protected:
    void SetUp() override {
        TableTest::SetUp();
        engine::AudioBackend::SetCurrent(&audio_);
    }
    void TearDown() override {
        // Withdrawn first, so that nothing during the teardown can still play into audio_.
        engine::AudioBackend::SetCurrent(nullptr);
        TableTest::TearDown();
    }
    RecordingAudio audio_;
};

// Silence is expected for a setting never stored here, for 0 and for 2.
TEST_F(Sound, NothingPlaysUnlessTheStoredSettingIsOne) {
    ASSERT_NE(SoundManager::Inst, nullptr);
    SoundManager::Inst->PlaySound(SoundManager::Inst->DiceRoll);
    settings_->SetInt("SOUND", 0);
    SoundManager::Play(&SoundManager::TokenKill);
    settings_->SetInt("SOUND", 2);
    SoundManager::Play(&SoundManager::TokenKill);
    EXPECT_TRUE(audio_.played.empty());
}

TEST_F(Sound, AClipCutsTheOneStillPlaying) {
    settings_->SetInt("SOUND", 1);
    SoundManager::Play(&SoundManager::MoveToken);
    // Noted now, because the next clip overwrites playing.
    int first = audio_.playing;
    SoundManager::Play(&SoundManager::ReachHome);
    EXPECT_EQ(audio_.played, (std::vector<std::string>{"MoveToken", "ReachHome"}));
    EXPECT_EQ(audio_.stopped, std::vector<int>{first});
    EXPECT_TRUE(audio_.IsPlaying(audio_.playing));
}

}  // namespace
}  // namespace client::testing
