/*
 * Plays archive clips on a fixed set of mixer channels. Play fetches the decoded chunk from a
 * cache, lets the mixer pick a free channel and packs channel and use count into one voice number,
 * which Stop and IsPlaying unpack through ChannelOf.
 */
#include "engine/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/asset_archive.h"
#include "engine/log.h"

namespace engine {

std::unique_ptr<MixerAudio> MixerAudio::Open() {
    // A computer without sound is no fault: the game plays on, silent.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::Info("no audio, sounds are off: {}", SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::Info("no audio device, sounds are off: {}", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    log::Info("audio opened");
    return std::unique_ptr<MixerAudio>(new MixerAudio());
}

MixerAudio::~MixerAudio() {
    if (AudioBackend::Current() == this) AudioBackend::SetCurrent(nullptr);
    // Playback stops before the chunks are freed, and they are freed before the mixer closes.
    Mix_HaltChannel(-1);
    for (auto& [n, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::Chunk(const std::string& clip) {
    AssetArchive* archive = AssetArchive::Current();
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (!archive) {
        log::Error("sound \"{}\": no asset archive loaded", clip);
    } else if (auto bytes = archive->SoundData(clip)) {
        chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), int(bytes->size())), 1);
        if (!chunk) log::Error("sound \"{}\" not decoded: {}", clip, Mix_GetError());
    }
    // Failures are cached as null too, so a bad clip is logged once.
    chunks_[clip] = chunk;
    return chunk;
}

// With 16 channels voice 37 is channel 5, use 2; once that channel's count moves on, the answer is
// -1.
int MixerAudio::ChannelOf(int voice) const {
    if (voice < 0) return -1;
    int ch = voice % kChannels;
    return uses_[ch] == voice / kChannels ? ch : -1;
}

int MixerAudio::Play(const std::string& clip, float volume, int cutVoice) {
    // The old voice is cut first, so it stops even if the new clip cannot play.
    if (int cut = ChannelOf(cutVoice); cut >= 0) Mix_HaltChannel(cut);
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return -1;
    int ch = Mix_PlayChannel(-1, chunk, 0);
    if (ch < 0 || ch >= kChannels) {
        log::Error("sound \"{}\" not played: {}", clip, Mix_GetError());
        return -1;
    }
    Mix_Volume(ch, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    // Wrapping at 2^24 keeps the largest voice at 2^28 - 1, within an int.
    uses_[ch] = (uses_[ch] + 1) % (1 << 24);
    return uses_[ch] * kChannels + ch;
}

void MixerAudio::Stop(int voice) {
    if (int ch = ChannelOf(voice); ch >= 0) Mix_HaltChannel(ch);
}

bool MixerAudio::IsPlaying(int voice) const {
    int ch = ChannelOf(voice);
    return ch >= 0 && Mix_Playing(ch) != 0;
}

}  // namespace engine
