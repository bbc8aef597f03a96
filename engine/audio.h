#pragma once

// Sound through SDL2_mixer (loaded when audio opens): clips of the asset archive ("<name>.wav" or
// ".ogg"), decoded once. Installed as the AudioBackend that AudioSource plays through. A run
// without an audio device (or a headless run, which opens none) has no backend: AudioSource then
// only logs.

#include <array>
#include <map>
#include <memory>
#include <string>

#include "engine/widgets.h"

struct Mix_Chunk;

namespace engine {

struct MixerLibrary;  // the mixer's functions, loaded when audio opens

class MixerAudio : public AudioBackend {
  public:
    // Null (and a log line) when no audio device opens.
    static std::unique_ptr<MixerAudio> Open();
    ~MixerAudio() override;

    // The number handed out is a voice: a mixer channel and which use of that channel it was.
    // A source whose clip has ended can no longer stop or see the next clip on that channel.
    int Play(const std::string& clip, float volume, int cutVoice) override;
    void Stop(int voice) override;
    bool IsPlaying(int voice) const override;

  private:
    static constexpr int kChannels = 16;
    explicit MixerAudio(const MixerLibrary& mix) : mix_(mix) {}
    Mix_Chunk* Chunk(const std::string& clip);
    // The mixer channel of a voice that is still the channel's latest use, else -1.
    int ChannelOf(int voice) const;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::array<int, kChannels> uses_{};
    const MixerLibrary& mix_;
};

}  // namespace engine
