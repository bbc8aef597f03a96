#pragma once

// Sound through SDL2_mixer: clips of the asset archive ("<name>.wav" or ".ogg"), decoded once.
// Installed as the AudioBackend that AudioSource plays through. A run without an audio device
// (or a headless run, which opens none) has no backend: AudioSource then only logs.

#include <map>
#include <memory>
#include <string>

#include "engine/widgets.h"

struct Mix_Chunk;

namespace engine {

class MixerAudio : public AudioBackend {
  public:
    // Null (and a log line) when no audio device opens.
    static std::unique_ptr<MixerAudio> Open();
    ~MixerAudio() override;

    int Play(const std::string& clip, float volume, int cutChannel) override;
    void Stop(int channel) override;
    bool IsPlaying(int channel) const override;

  private:
    MixerAudio() = default;
    Mix_Chunk* Chunk(const std::string& clip);
    std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace engine
