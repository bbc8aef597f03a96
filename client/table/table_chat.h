#pragma once

// The table's quick chat: the "ChatButton" opens a panel of preset phrases and drawn faces; a
// chosen one leaves as a request, and every relayed one shows as a "ChatBubble" beside its
// sender's seat panel for a while. A seat muted by holding its panel (or with the chat panel's
// choices) is not shown for the rest of the game, and its panel bears a mark.
// The button rests between two messages and goes away once the game's allowance is used, as the
// server refuses more.

#include <array>
#include <cstdint>
#include <string>

#include "client/net/messages/chat.h"
#include "engine/component.h"
#include "engine/routine.h"

namespace engine {
class Node;
class Button;
}  // namespace engine

namespace client {

class Players;

// The phrases' texts, by id ("ChatPhrase<id>").
extern const std::array<const char*, messages::kChatPhrases> kChatPhraseTexts;
// The faces' sprites, by id ("Reaction<id>").
extern const std::array<const char*, messages::kChatReactions> kReactionSprites;

// How long a bubble shows, the rest between two messages and the messages of a game.
constexpr double kBubbleSeconds = 2.5;
constexpr double kChatGapSeconds = 2.0;
constexpr int32_t kChatPerGame = 30;

class TableChat : public engine::Component {
  public:
    static TableChat* Inst;

    engine::Button* ChatButton = nullptr;
    engine::Node* ChatPanel = nullptr;

    // "ChatButton", "ChatClose", "ChatPhrase<id>", "Reaction<id>".
    void OnClickButton(const std::string& name);
    // A relayed message: its bubble beside the sender's seat panel, unless that seat is muted.
    void Show(const messages::ChatMessage& message);
    // A long press on a seat panel: toggles that seat's mute when it is another player's.
    void OnLongPressPanel(engine::Node* panel);
    void MuteSeat(int32_t si, bool muted);
    bool Muted(int32_t si) const;
    int32_t sent() const { return sent_; }

    // Builds the button, the panel and a bubble on each seat panel (`panels` 0..3).
    static TableChat* Build(engine::Node* ui, const std::array<engine::Node*, 4>& panels);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void Send(messages::ChatKind kind, int32_t id);
    void ShowMuteChoices();
    static bool CanMute(const Players* seat);
    engine::Node* BubbleOfSeat(int32_t si) const;

    std::array<engine::Node*, 4> panels_{};
    std::array<bool, 4> muted_{};
    std::array<engine::RoutineHandle, 4> hide_{};
    int32_t sent_ = 0;
    engine::RoutineHandle rest_;
};

}  // namespace client
