/*
 * Runs the quick chat from button press to bubble. Build creates the widgets and routes their
 * clicks by node name to OnClickButton, which opens or closes the panel, toggles a mute or passes
 * a preset to Send. Send only makes the request and counts it; a bubble appears when a message
 * reaches Show, which drops it if the seat is muted. Visibility is kept in the node's scale, zero
 * meaning hidden, and several methods read it back as state. Seats are looked up through
 * GameManager, so without one there are no bubbles and nobody can be muted.
 */
#include "client/table/table_chat.h"

#include <algorithm>

#include "client/services/sound_manager.h"
#include "client/table/game_manager.h"
#include "client/table/players.h"
#include "client/table/table_services.h"
#include "client/table/table_ui_kit.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"

namespace client {

using engine::Color;
using engine::Node;
using table_ui::AddButton;
using table_ui::AddImage;
using table_ui::AddText;
using table_ui::Place;

TableChat* TableChat::Inst = nullptr;

// The position in this list is the id that is sent and shown, so reordering changes what an id
// says. A list shorter than the declared size still compiles and leaves null pointers at its end.
const std::array<const char*, messages::kChatPhrases> kChatPhraseTexts = {
    "Good luck!", "Well played!", "Oops!",     "Hurry up!", "Thanks!",
    "Good game!", "Nice move!",   "So close!", "Hello!",    "One more game?"};

const std::array<const char*, messages::kChatReactions> kReactionSprites = {
    "table_face_laugh",  "table_face_surprised", "table_face_cool",
    "table_face_crying", "table_face_angry",     "table_face_hearts"};

namespace {

const Color kInk = Color::Hex("#5a2d0c");
constexpr int kPhraseColumns = 2;

void HideNode(Node* n) {
    if (n) n->scale = {0, 0, 0};
}
void ShowNode(Node* n) {
    if (n) n->scale = {1, 1, 1};
}

// The panel of presets over the board: phrases in two columns, the faces in a row below them.
Node* BuildPanel(Node* ui, const std::function<void(const std::string&)>& click) {
    Node* panel = Place(ui, "ChatPanel", {0, 40, 0});
    panel->order = 60;
    AddImage(panel, "ChatCard", "table_popup_card", {940, 900});
    AddText(panel, "ChatTitle", "Quick chat", 52, {700, 80}, {0, 380, 0}, kInk, true);
    AddButton(panel, "ChatClose", "table_icon_close", {80, 80}, {420, 400, 0}, click);
    for (int i = 0; i < messages::kChatPhrases; ++i) {
        // The remainder picks the column and the quotient the row: phrase 5 goes to the right
        // column (x 215) in the third row, y 270 - 200 = 70.
        const float x = (i % kPhraseColumns) ? 215.0f : -215.0f;
        const float y = 270.0f - 100.0f * static_cast<float>(i / kPhraseColumns);
        AddButton(panel, "ChatPhrase" + std::to_string(i), "table_button_blue", {410, 86},
                  {x, y, 0}, click, kChatPhraseTexts[i], 36);
    }
    // Six faces spaced 150 apart run from x -375 to 375, which centres the row; another number of
    // faces needs another starting x.
    for (int i = 0; i < messages::kChatReactions; ++i)
        AddButton(panel, "Reaction" + std::to_string(i), kReactionSprites[i], {120, 120},
                  {-375.0f + 150.0f * i, -220, 0}, click);
    // A seat's messages can be kept off this screen for the rest of the game.
    for (int si = 0; si < 4; ++si) {
        engine::Button* mute =
            AddButton(panel, "MuteSeat" + std::to_string(si), "table_pill", {210, 76},
                      {-330.0f + 220.0f * si, -355, 0}, click, "Mute", 26);
        // Starts hidden because nobody may be seated yet; ShowMuteChoices reveals the ones that
        // apply.
        mute->node()->scale = {0, 0, 0};
    }
    HideNode(panel);
    return panel;
}

// The mark of a muted seat, on the top corner of its picture.
void BuildMutedMark(Node* seatPanel, bool left) {
    engine::Image* mark = AddImage(seatPanel, "MutedMark", "table_icon_muted", {60, 60},
                                   {left ? -100.0f : 100.0f, 66, 0});
    mark->node()->order = 15;
    HideNode(mark->node());
}

// A bubble on a seat panel, towards the board: above the bottom panels, below the top ones.
void BuildBubble(Node* seatPanel, bool bottom) {
    Node* bubble = Place(seatPanel, "ChatBubble", {0, bottom ? 160.0f : -160.0f, 0});
    bubble->order = 20;
    AddImage(bubble, "BubbleBG", bottom ? "table_chat_bubble" : "table_chat_bubble_up", {340, 120});
    const float y = bottom ? 8.0f : -8.0f;
    AddText(bubble, "ChatText", "", 38, {310, 60}, {0, y, 0}, kInk, true);
    AddImage(bubble, "ChatFace", "", {84, 84}, {0, y, 0});
    HideNode(bubble);
}

}  // namespace

// The callbacks hold the plain `chat` pointer, so the component must live as long as the button,
// the panel and the seat panels. The `panels` must be four non-null nodes.
TableChat* TableChat::Build(Node* ui, const std::array<Node*, 4>& panels) {
    Node* holder = Place(ui, "TableChat", {});
    auto* chat = holder->AddComponent<TableChat>();
    auto click = [chat](const std::string& n) { chat->OnClickButton(n); };
    // In the top bar, between the prize and the power information.
    chat->ChatButton =
        AddButton(ui, "ChatButton", "table_icon_chat", {96, 96}, {236, 878, 0}, click);
    chat->ChatPanel = BuildPanel(ui, click);
    chat->panels_ = panels;
    for (int k = 0; k < 4; ++k) {
        // Here k is a panel's place, not a seat number: 0 and 3 count as the bottom panels, and 0
        // and 1 carry the mark on the left. The long press therefore passes the panel and lets the
        // handler read its SeatIndex.
        BuildBubble(panels[k], k == 0 || k == 3);
        BuildMutedMark(panels[k], k == 0 || k == 1);
        // Holding another seat's panel mutes it, or lets it speak again.
        auto* hold = panels[k]->AddComponent<engine::LongPress>();
        hold->size = {520, 210};
        hold->onLongPress = [chat, panel = panels[k]] { chat->OnLongPressPanel(panel); };
    }
    return chat;
}

void TableChat::Awake() {
    Inst = this;
}

void TableChat::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

// Node names act as commands, so renaming a widget in BuildPanel means changing this method too.
// For "ChatPhrase7" the prefix is cut off and 7 becomes the id. Phrase and reaction names must end
// in a number, since std::stoi throws on anything else.
void TableChat::OnClickButton(const std::string& name) {
    SoundManager::Play(&SoundManager::ButtonClick);
    if (name == "ChatButton") {
        if (ChatPanel && ChatPanel->scale.x == 0) {
            // Refreshed before the panel shows, so the names and the mute labels match the players
            // seated now.
            ShowMuteChoices();
            ShowNode(ChatPanel);
        } else {
            HideNode(ChatPanel);
        }
        return;
    }
    if (name.rfind("MuteSeat", 0) == 0) {
        // Reads just the last character, which is enough while seats are the single digits 0 to 3.
        const int32_t si = name.back() - '0';
        MuteSeat(si, !Muted(si));
        return ShowMuteChoices();
    }
    if (name == "ChatClose") return HideNode(ChatPanel);
    for (auto [prefix, kind] : {std::pair{"ChatPhrase", messages::ChatKind::Phrase},
                                std::pair{"Reaction", messages::ChatKind::Reaction}}) {
        const std::string p = prefix;
        if (name.rfind(p, 0) != 0) continue;
        const int32_t id = std::stoi(name.substr(p.size()));
        if (id >= 0 && id < messages::ChatPresets(kind)) Send(kind, id);
        return;
    }
}

// The panel closes before the checks, so a preset chosen during the rest closes it without
// sending. The count rises with the request, not with its return from the server. On the 30th
// message sent_ reaches the limit and the button is hidden with no timer to wake it.
void TableChat::Send(messages::ChatKind kind, int32_t id) {
    HideNode(ChatPanel);
    if (sent_ >= kChatPerGame || (ChatButton && !ChatButton->interactable)) return;
    table_services::SendChat(kind, id);
    ++sent_;
    if (!ChatButton) return;
    // Resting between two messages; gone once the game's allowance is used.
    ChatButton->interactable = false;
    if (sent_ >= kChatPerGame) {
        HideNode(ChatButton->node());
        return;
    }
    rest_ = Invoke(kChatGapSeconds, [this] { ChatButton->interactable = true; });
}

// Another player seated in the game: the own seat and empty ones have nothing to mute.
bool TableChat::CanMute(const Players* seat) {
    GameManager* gm = GameManager::Inst;
    return gm && seat && seat->node()->scale.x != 0 &&
           std::find(gm->ActivePlayerList.begin(), gm->ActivePlayerList.end(), seat) !=
               gm->ActivePlayerList.end() &&
           !gm->player_list.empty() && seat != gm->player_list.front();
}

void TableChat::OnLongPressPanel(Node* panel) {
    auto* seat = panel ? panel->GetComponent<Players>() : nullptr;
    if (!CanMute(seat)) return;
    SoundManager::Play(&SoundManager::ButtonClick);
    MuteSeat(seat->SeatIndex, !Muted(seat->SeatIndex));
    // An open panel has to be relabelled, or its button would still offer the choice just made.
    if (ChatPanel && ChatPanel->scale.x != 0) ShowMuteChoices();
}

// One choice per other seated player, named by the panel's name.
void TableChat::ShowMuteChoices() {
    if (!ChatPanel) return;
    GameManager* gm = GameManager::Inst;
    for (int32_t si = 0; si < 4; ++si) {
        Node* choice = ChatPanel->Find("MuteSeat" + std::to_string(si));
        Players* seat = gm ? gm->GetPlayerSetIndex(si) : nullptr;
        const bool other = CanMute(seat);
        choice->scale = other ? engine::Vec3{1, 1, 1} : engine::Vec3{0, 0, 0};
        if (!other) continue;
        const std::string who = seat->playerName ? seat->playerName->text : "";
        choice->Find("Label")->GetComponent<engine::Text>()->text =
            (Muted(si) ? "Unmute " : "Mute ") + who;
    }
}

Node* TableChat::BubbleOfSeat(int32_t si) const {
    Players* seat = GameManager::Inst ? GameManager::Inst->GetPlayerSetIndex(si) : nullptr;
    return seat ? seat->node()->Find("ChatBubble") : nullptr;
}

// Both the text and the face are set for each message, since the bubble is reused and would
// otherwise keep the last one's content. The id must already be within the presets of its kind, as
// it indexes the tables directly.
void TableChat::Show(const messages::ChatMessage& message) {
    if (Muted(message.si)) return;
    Node* bubble = BubbleOfSeat(message.si);
    if (!bubble) {
        engine::log::Info("CHAT : no panel for seat {}", message.si);
        return;
    }
    auto* text = bubble->Find("ChatText")->GetComponent<engine::Text>();
    auto* face = bubble->Find("ChatFace")->GetComponent<engine::Image>();
    const bool phrase = message.kind == messages::ChatKind::Phrase;
    text->text = phrase ? kChatPhraseTexts[message.id] : "";
    face->sprite = phrase ? "" : kReactionSprites[message.id];
    face->node()->scale = phrase ? engine::Vec3{0, 0, 0} : engine::Vec3{1, 1, 1};
    ShowNode(bubble);
    const size_t k = static_cast<size_t>(message.si);
    // Stops the seat's earlier timer. Without this, a second message 2 seconds after the first
    // would vanish after 0.5 seconds, when the first one's 2.5 seconds ran out.
    hide_[k].Stop();
    hide_[k] = Invoke(kBubbleSeconds, [bubble] { bubble->scale = {0, 0, 0}; });
}

// Also hides a bubble that is showing now. Its timer may still fire later, which merely sets the
// scale to zero again. Unmuting does not bring back messages dropped meanwhile.
void TableChat::MuteSeat(int32_t si, bool muted) {
    if (si < 0 || si > 3) return;
    muted_[static_cast<size_t>(si)] = muted;
    if (muted)
        if (Node* bubble = BubbleOfSeat(si)) HideNode(bubble);
    Players* seat = GameManager::Inst ? GameManager::Inst->GetPlayerSetIndex(si) : nullptr;
    if (Node* mark = seat ? seat->node()->Find("MutedMark") : nullptr)
        muted ? ShowNode(mark) : HideNode(mark);
}

// A seat outside 0 to 3 counts as not muted, which also keeps the array index in range.
bool TableChat::Muted(int32_t si) const {
    return si >= 0 && si <= 3 && muted_[static_cast<size_t>(si)];
}

}  // namespace client
