/*
 * Plays named clips through one AudioSource on the node, which is why a new clip replaces the
 * current one.
 */
#include "client/services/sound_manager.h"

#include "engine/node.h"
#include "engine/settings.h"

namespace client {

SoundManager* SoundManager::Inst = nullptr;

void SoundManager::Awake() {
    Inst = this;
    source_ = node()->GetComponent<engine::AudioSource>();
}

void SoundManager::Start() {
    if (!source_) source_ = node()->GetComponent<engine::AudioSource>();
    if (!source_) source_ = node()->AddComponent<engine::AudioSource>();
}

void SoundManager::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

void SoundManager::PlaySound(const std::string& clip) {
    auto* prefs = engine::Settings::Current();
    // A setting that was never stored reads as 0, so sound is off until something stores 1.
    if (!prefs || prefs->GetInt("SOUND", 0) != 1) return;
    // Covers a sound asked for before the engine has called Start.
    if (!source_) Start();
    source_->Stop();
    source_->clip = clip;
    source_->Play();
}

// Takes a member pointer, such as &SoundManager::DiceRoll, so the clip name is read from the live
// instance.
void SoundManager::Play(std::string SoundManager::*clip) {
    if (Inst) Inst->PlaySound(Inst->*clip);
}

}  // namespace client
