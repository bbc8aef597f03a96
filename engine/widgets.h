#pragma once

// Widgets are components that hold what a node shows and how it reacts. They know nothing of
// SDL: the renderer reads them, the input layer calls Button::Click / Tappable::Tap /
// TextInput::SetText. Sizes are in the units of the space the node lives in (layout units under a
// Canvas, world units under a world-space root); the node's world scale applies on top.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/node.h"

namespace engine {

struct Color {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {255, 255, 255, 255}; }
    static constexpr Color Black() { return {0, 0, 0, 255}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // "#rrggbb" or "#rrggbbaa"; white when it does not parse.
    static Color Hex(const char* hex);
};

struct Size {
    float w = 0, h = 0;
    constexpr bool operator==(const Size&) const = default;
};

// Marks the root of a drawing space. Layout space: a portrait canvas of 1080 x 1920 units with
// the origin at its centre and y up. World space: `pixelsPerUnit` layout units per world unit,
// origin at the canvas centre (the board is drawn this way).
class Canvas final : public Component {
  public:
    bool HasFrameHooks() const override { return false; }
    static constexpr float kWidth = 1080, kHeight = 1920;
    bool worldSpace = false;
    float pixelsPerUnit = 1;
};
template <>
struct ComponentSlot<Canvas> {
    static constexpr int index = 0;
};

class Image final : public Component {
  public:
    bool HasFrameHooks() const override { return false; }
    // A sprite by name (run-time pictures, then the archive); empty: a plain rectangle of `color`.
    // A name that is not found draws nothing.
    std::string sprite;
    Color color = Color::White();
    Size size{100, 100};
    Vec3 pivot{0.5f, 0.5f, 0};  // 0..1 inside the rectangle; (0.5, 0.5) is the centre
    // Radial fill: the part of a full turn that shows, starting at the top and filling
    // counter-clockwise (1 shows all).
    bool radialFill = false;
    float fillAmount = 1;
    bool preserveAspect = false;
    bool raycastTarget = false;  // taps on it stop here even without a button
};
template <>
struct ComponentSlot<Image> {
    static constexpr int index = 1;
};

enum class TextAlign { Left, Center, Right };

class Text final : public Component {
  public:
    bool HasFrameHooks() const override { return false; }
    std::string text;  // UTF-8
    std::string font = "DejaVuSans.ttf";
    int fontSize = 40;
    Color color = Color::White();
    TextAlign align = TextAlign::Center;
    bool bold = false;
    Size size{400, 60};  // the box the text is laid out in
};
template <>
struct ComponentSlot<Text> {
    static constexpr int index = 2;
};

// A button calls its handler with the node's name: the screens dispatch on that name.
class Button final : public Component {
  public:
    bool HasFrameHooks() const override { return false; }
    std::function<void(const std::string& name)> onClick;
    bool interactable = true;
    Size size{0, 0};  // hit area; 0 x 0 takes the size of an Image on the same node

    // What a real tap does: the handler runs when the button can be pressed. Returns whether it
    // ran.
    bool Click();
    // Enabled, active and shown (no zero scale on the node or an ancestor).
    bool CanBePressed() const;
};
template <>
struct ComponentSlot<Button> {
    static constexpr int index = 3;
};

// A node a player taps that is not a button (a token).
class Tappable final : public Component {
  public:
    bool HasFrameHooks() const override { return false; }
    std::function<void()> onTap;
    Size size{0, 0};  // 0 x 0: the size of an Image on the same node
    bool Tap();
    bool CanBeTapped() const;
};
template <>
struct ComponentSlot<Tappable> {
    static constexpr int index = 4;
};

// A node that answers a press held in place (a seat panel): the handler runs instead of a tap.
// Holding is not a tap target: taps pass through it to what lies beneath.
class LongPress final : public Component {
  public:
    bool HasFrameHooks() const override { return false; }
    std::function<void()> onLongPress;
    Size size{0, 0};  // 0 x 0: the size of an Image on the same node
    // Runs the handler when the node is enabled, active and shown; returns whether it ran.
    bool Hold();
};

class TextInput final : public Component {
  public:
    bool HasFrameHooks() const override { return false; }
    std::string text;
    std::string placeholder;
    size_t characterLimit = 0;  // 0: none
    bool focused = false;
    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;
    Size size{600, 100};
    // How the content shows (the renderer draws it inside `size`; the placeholder greyed).
    int fontSize = 40;
    Color textColor = Color::Black();
    TextAlign align = TextAlign::Center;

    // Sets the content as typing would, with the change notification.
    void SetText(const std::string& value);
    void Append(const std::string& utf8);
    void Backspace();
    void Focus();
    // Ends editing with the end-of-edit notification.
    void EndEdit();
};
template <>
struct ComponentSlot<TextInput> {
    static constexpr int index = 5;
};

class ScrollView final : public Component {
  public:
    bool HasFrameHooks() const override { return false; }
    Node* content = nullptr;
    bool scrolling = true;  // off: drags do nothing
    bool horizontal = true, vertical = true;
    Size viewport{1000, 400};
    // Where the content stands (its local position).
    Vec3 ContentPosition() const;
    void SetContentPosition(Vec3 p);
    // A drag of the content (ignored when scrolling is off).
    void Drag(Vec3 delta);
};
template <>
struct ComponentSlot<ScrollView> {
    static constexpr int index = 6;
};

// Named states; a state is a sprite sequence (played on the node's Image) or a small transform
// animation (keys of scale and rotation over time).
struct AnimationKey {
    float time = 0;
    Vec3 scale{1, 1, 1};
    Vec3 rotation{};
};

struct AnimationState {
    std::vector<std::string> sprites;
    float framesPerSecond = 12;
    std::vector<AnimationKey> keys;
    bool loop = true;
    float Length() const;
};

class AnimationPlayer : public Component {
  public:
    std::map<std::string, AnimationState> states;
    void Play(const std::string& state);
    void Stop();
    const std::string& current() const { return current_; }
    bool IsPlaying() const { return playing_; }

  protected:
    void Update() override;

  private:
    void Apply(const AnimationState& s, float t);
    std::string current_;
    float time_ = 0;
    bool playing_ = false;
};

// Plays sound clips of the archive by name. Playing a clip cuts the clip that was playing.
class AudioSource final : public Component {
  public:
    bool HasFrameHooks() const override { return false; }
    std::string clip;
    float volume = 1;
    bool mute = false;
    void Play();
    void PlayClip(const std::string& name);
    void Stop();
    bool isPlaying() const;
    int channel = -1;  // the back end's voice of the clip playing (set by the audio back end)
};
template <>
struct ComponentSlot<AudioSource> {
    static constexpr int index = 7;
};

// The audio back end the presentation layer installs; absent (headless), clips only log.
struct AudioBackend {
    virtual ~AudioBackend() = default;
    virtual int Play(const std::string& clip, float volume, int cutChannel) = 0;
    virtual void Stop(int channel) = 0;
    virtual bool IsPlaying(int channel) const = 0;
    static AudioBackend* Current();
    static void SetCurrent(AudioBackend* b);
};

}  // namespace engine
