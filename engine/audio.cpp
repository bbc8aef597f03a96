/*
 * Loads SDL_mixer's functions at run time and plays the archive's clips through them on 16
 * channels. Opening binds the library, starts SDL's audio subsystem and opens the device, and
 * gives null if one of these steps fails. Playing decodes a clip on first use, keeps it in a map
 * and hands out a voice number; stopping and querying turn that number back into a channel, as
 * long as the channel has not been used again since.
 */
#include "engine/audio.h"

#include <SDL.h>
#include <SDL_loadso.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/asset_archive.h"
#include "engine/log.h"

namespace engine {

// The mixer library is loaded when audio opens (on its own thread, after the first frame), not
// with the program: it and the decoders it brings along take milliseconds to load, before the
// first frame and every time.
struct MixerLibrary {
    int (*OpenAudio)(int, Uint16, int, int) = nullptr;
    int (*AllocateChannels)(int) = nullptr;
    void (*CloseAudio)() = nullptr;
    void (*FreeChunk)(Mix_Chunk*) = nullptr;
    Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int) = nullptr;
    int (*PlayChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
    int (*Volume)(int, int) = nullptr;
    int (*HaltChannel)(int) = nullptr;
    int (*Playing)(int) = nullptr;
};

namespace {

// F is deduced from the member passed in, so the member's declaration must match the library
// function's signature exactly.
template <typename F>
bool Bind(void* library, const char* name, F& fn) {
    fn = reinterpret_cast<F>(SDL_LoadFunction(library, name));
    return fn != nullptr;
}

// Null (and a log line) when the library or one of its functions is not there.
const MixerLibrary* LoadMixer() {
    // The static's initialiser runs once, even when two threads arrive together. A failure is
    // remembered too: later calls return null without trying again.
    static const MixerLibrary* mixer = []() -> const MixerLibrary* {
        void* library = SDL_LoadObject(LUDO_MIXER_LIBRARY);
        if (!library) {
            log::Info("no audio mixer, sounds are off: {}", SDL_GetError());
            return nullptr;
        }
        static MixerLibrary m;
        // The && chain stops at the first function not found, so the SDL error logged below
        // belongs to that one.
        bool ok = Bind(library, "Mix_OpenAudio", m.OpenAudio) &&
                  Bind(library, "Mix_AllocateChannels", m.AllocateChannels) &&
                  Bind(library, "Mix_CloseAudio", m.CloseAudio) &&
                  Bind(library, "Mix_FreeChunk", m.FreeChunk) &&
                  Bind(library, "Mix_LoadWAV_RW", m.LoadWAV_RW) &&
                  Bind(library, "Mix_PlayChannelTimed", m.PlayChannelTimed) &&
                  Bind(library, "Mix_Volume", m.Volume) &&
                  Bind(library, "Mix_HaltChannel", m.HaltChannel) &&
                  Bind(library, "Mix_Playing", m.Playing);
        if (!ok) {
            log::Info("audio mixer incomplete, sounds are off: {}", SDL_GetError());
            return nullptr;
        }
        return &m;
    }();
    return mixer;
}

}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::Open() {
    const MixerLibrary* mix = LoadMixer();
    if (!mix) return nullptr;
    // A computer without sound is no fault: the game plays on, silent.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::Info("no audio, sounds are off: {}", SDL_GetError());
        return nullptr;
    }
    // 1024 sample frames at 44100 Hz make each buffer about 23 ms of sound.
    if (mix->OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::Info("no audio device, sounds are off: {}", SDL_GetError());
        // Balances the SDL_InitSubSystem above, since no MixerAudio will exist whose destructor
        // could do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    mix->AllocateChannels(kChannels);
    log::Info("audio opened");
    return std::unique_ptr<MixerAudio>(new MixerAudio(*mix));
}

MixerAudio::~MixerAudio() {
    if (AudioBackend::Current() == this) AudioBackend::SetCurrent(nullptr);
    // Playing channels read their chunks, so all are halted before the chunks are freed, and the
    // device closes after that.
    mix_.HaltChannel(-1);
    for (auto& [n, c] : chunks_)
        if (c) mix_.FreeChunk(c);
    mix_.CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A failure is stored as null like any other result, so a bad clip logs its error once and stays
// silent from then on.
Mix_Chunk* MixerAudio::Chunk(const std::string& clip) {
    AssetArchive* archive = AssetArchive::Current();
    auto it = chunks_.find(clip);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    if (!archive) {
        log::Error("sound \"{}\": no asset archive loaded", clip);
    } else if (auto bytes = archive->SoundData(clip)) {
        // The final 1 makes the mixer free the SDL_RWops. The chunk holds its own decoded samples,
        // so the bytes may go afterwards.
        chunk = mix_.LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), int(bytes->size())), 1);
        if (!chunk) log::Error("sound \"{}\" not decoded: {}", clip, SDL_GetError());
    }
    chunks_[clip] = chunk;
    return chunk;
}

// Voice 35 is channel 3 (35 % 16) in its use 2 (35 / 16). Once uses_[3] has moved on to 3, the
// voice is stale and gives -1.
int MixerAudio::ChannelOf(int voice) const {
    if (voice < 0) return -1;
    int ch = voice % kChannels;
    return uses_[ch] == voice / kChannels ? ch : -1;
}

int MixerAudio::Play(const std::string& clip, float volume, int cutVoice) {
    // The old voice is halted first, which frees its channel for the search below.
    if (int cut = ChannelOf(cutVoice); cut >= 0) mix_.HaltChannel(cut);
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return -1;
    // Takes the first free channel, plays the clip once and sets no time limit.
    int ch = mix_.PlayChannelTimed(-1, chunk, 0, -1);
    if (ch < 0 || ch >= kChannels) {
        log::Error("sound \"{}\" not played: {}", clip, SDL_GetError());
        return -1;
    }
    mix_.Volume(ch, int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    // Wrapping at 2^24 keeps the largest voice at 2^28 - 1, well inside an int.
    uses_[ch] = (uses_[ch] + 1) % (1 << 24);
    return uses_[ch] * kChannels + ch;
}

void MixerAudio::Stop(int voice) {
    if (int ch = ChannelOf(voice); ch >= 0) mix_.HaltChannel(ch);
}

bool MixerAudio::IsPlaying(int voice) const {
    int ch = ChannelOf(voice);
    return ch >= 0 && mix_.Playing(ch) != 0;
}

}  // namespace engine
