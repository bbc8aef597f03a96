/*
 * Turns taps, typed text, drags, elapsed time and sound requests into widget state and handler
 * calls. Presses pass one shared gate before a handler runs, and text edits funnel through a
 * single setter that applies the limit and notifies. Animation keeps a current state and a time
 * that each update advances, then writes a sprite, or a scale and rotation, onto its own node.
 * Sound goes through one process-wide back end pointer, and each source keeps the channel it was
 * given.
 */
#include "engine/widgets.h"

#include <cstdio>
#include <cstring>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace engine {

namespace {
AudioBackend* gAudio = nullptr;

bool Pressable(const Component& c) {
    return c.IsActiveAndEnabled() && c.node()->IsShown();
}
}  // namespace

Color Color::Hex(const char* hex) {
    if (!hex || hex[0] != '#') return White();
    unsigned r = 255, g = 255, b = 255, a = 255;
    size_t n = std::strlen(hex);
    // The length picks the form and every pair must parse: "#ff8000" gives 255, 128, 0 with alpha
    // 255.
    if (n == 7 && std::sscanf(hex + 1, "%02x%02x%02x", &r, &g, &b) == 3)
        return Color{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                     255};
    if (n == 9 && std::sscanf(hex + 1, "%02x%02x%02x%02x", &r, &g, &b, &a) == 4)
        return Color{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                     static_cast<uint8_t>(a)};
    return White();
}

bool Button::CanBePressed() const {
    return interactable && Pressable(*this);
}

bool Button::Click() {
    if (!CanBePressed()) return false;
    // True means the press was accepted, even when no handler is set.
    if (onClick) onClick(node()->name());
    return true;
}

bool Tappable::CanBeTapped() const {
    return Pressable(*this);
}

bool Tappable::Tap() {
    if (!CanBeTapped()) return false;
    if (onTap) onTap();
    return true;
}

bool LongPress::Hold() {
    if (!Pressable(*this)) return false;
    if (onLongPress) onLongPress();
    return true;
}

void TextInput::SetText(const std::string& value) {
    std::string v = value;
    if (characterLimit > 0) {
        // Cut at a character boundary.
        size_t chars = 0, i = 0;
        // The lead byte tells how many bytes a character takes. With a limit of 2, "aéb" (4 bytes)
        // moves i to 1, then 3, and is cut to "aé".
        while (i < v.size() && chars < characterLimit) {
            unsigned char c = static_cast<unsigned char>(v[i]);
            i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            ++chars;
        }
        // A truncated last character can carry i past the end; without this test resize would pad
        // the text with zero bytes.
        if (i < v.size()) v.resize(i);
    }
    // Compared after the cut, so typing at the limit notifies nobody.
    if (v == text) return;
    text = v;
    if (onValueChanged) onValueChanged(text);
}

void TextInput::Append(const std::string& utf8) {
    SetText(text + utf8);
}

void TextInput::Backspace() {
    if (text.empty()) return;
    size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    SetText(text.substr(0, i));
}

void TextInput::Focus() {
    focused = true;
}

void TextInput::EndEdit() {
    focused = false;
    if (onEndEdit) onEndEdit(text);
}

Vec3 ScrollView::ContentPosition() const {
    return content ? content->position : Vec3{};
}

void ScrollView::SetContentPosition(Vec3 p) {
    if (content) content->position = p;
}

void ScrollView::Drag(Vec3 delta) {
    if (!scrolling || !content) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    content->position = content->position + delta;
}

float AnimationState::Length() const {
    // Sprites take precedence over keys: 6 sprites at 12 per second last 0.5 s.
    if (!sprites.empty()) return framesPerSecond > 0 ? sprites.size() / framesPerSecond : 0;
    return keys.empty() ? 0 : keys.back().time;
}

void AnimationPlayer::Play(const std::string& state) {
    if (!states.count(state)) {
        log::Error("animation state \"{}\" not found on \"{}\"", state, node()->name());
        return;
    }
    current_ = state;
    time_ = 0;
    playing_ = true;
    // Shows the first frame at once, without waiting for the next Update.
    Apply(states[state], 0);
}

void AnimationPlayer::Stop() {
    playing_ = false;
}

void AnimationPlayer::Update() {
    if (!playing_) return;
    auto it = states.find(current_);
    if (it == states.end()) return;
    time_ += static_cast<float>(world().clock().deltaTime);
    float len = it->second.Length();
    // A loop keeps the remainder (0.55 s of 0.5 becomes 0.05); otherwise time stops at the end and
    // the last pose is still applied below.
    if (len > 0 && time_ >= len) {
        if (it->second.loop)
            time_ = std::fmod(time_, len);
        else {
            time_ = len;
            playing_ = false;
        }
    }
    Apply(it->second, time_);
}

void AnimationPlayer::Apply(const AnimationState& s, float t) {
    if (!s.sprites.empty()) {
        size_t frame = static_cast<size_t>(t * s.framesPerSecond);
        // At the very end 0.5 s * 12 gives 6, one past the last index.
        if (frame >= s.sprites.size()) frame = s.sprites.size() - 1;
        if (auto* img = node()->GetComponent<Image>()) img->sprite = s.sprites[frame];
        return;
    }
    if (s.keys.empty()) return;
    const AnimationKey* a = &s.keys.front();
    const AnimationKey* b = a;
    // Keys must be in ascending time. With keys at 0, 1 and 3 and t = 2, a is 1, b is 3 and u is
    // 0.5; past the last key both are that key.
    for (const auto& k : s.keys) {
        if (k.time <= t) a = &k;
        if (k.time >= t) {
            b = &k;
            break;
        }
        b = &k;
    }
    float span = b->time - a->time;
    float u = span > 0 ? (t - a->time) / span : 1;
    node()->scale = Vec3::Lerp(a->scale, b->scale, u);
    node()->rotation = Vec3::Lerp(a->rotation, b->rotation, u);
}

AudioBackend* AudioBackend::Current() {
    return gAudio;
}
void AudioBackend::SetCurrent(AudioBackend* b) {
    // The pointer is not owned; null returns clips to logging.
    gAudio = b;
}

void AudioSource::Play() {
    PlayClip(clip);
}

void AudioSource::PlayClip(const std::string& name) {
    clip = name;
    if (mute || name.empty()) return;
    if (AudioBackend* a = AudioBackend::Current())
        channel = a->Play(name, volume, channel);
    else
        log::Info("sound: {}", name);
}

void AudioSource::Stop() {
    if (AudioBackend* a = AudioBackend::Current(); a && channel >= 0) a->Stop(channel);
    channel = -1;
}

bool AudioSource::isPlaying() const {
    AudioBackend* a = AudioBackend::Current();
    return a && channel >= 0 && a->IsPlaying(channel);
}

}  // namespace engine
