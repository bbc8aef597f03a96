/*
 * Builds the result card's button and wait panel, and drives both from taps and from server status
 * messages. A tap runs OnPlayAgain, which restarts a local game or sends a request for the table
 * id; Apply then turns each status into panel text, a countdown and the button's visibility. Two
 * flags gate the taps: asked_ blocks a repeat until a refusal clears it, while ended_ stays set
 * for the card's life. Away from a local game, SetTable must supply an id before a tap sends
 * anything.
 */
#include "client/table/play_again_card.h"

#include <string>

#include "client/core/gs.h"
#include "client/services/sound_manager.h"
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

PlayAgainCard* PlayAgainCard::Inst = nullptr;

namespace {

const Color kInk = Color::Hex("#5a2d0c");

bool PrivateTable() {
    return GS::Inst && GS::Inst->gameType == GS::GameType::PLAYWITHFRIENDS;
}

bool LocalGame() {
    return GS::Inst && GS::Inst->localTable;
}

const char* StateText(messages::PlayAgainMember::State s) {
    switch (s) {
        case messages::PlayAgainMember::State::Ready:
            return "ready";
        case messages::PlayAgainMember::State::Coins:
            return "needs coins";
        case messages::PlayAgainMember::State::Asked:
            break;
    }
    return "deciding...";
}

}  // namespace

PlayAgainCard* PlayAgainCard::Build(Node* result) {
    auto* card = result->AddComponent<PlayAgainCard>();
    card->PlayAgain = AddButton(
        result, "PlayAgain", "table_button_blue", {380, 120}, {215, -585, 0},
        [card](const std::string&) {
            SoundManager::Play(&SoundManager::ButtonClick);
            card->OnPlayAgain();
        },
        "PLAY AGAIN", 44);
    // Over the rank rows, so that the dice check's band below them stays readable.
    Node* wait = Place(result, "PlayAgainWait", {0, -200, 0});
    wait->order = 8;
    AddImage(wait, "WaitCard", "table_popup_card", {800, 400});
    AddText(wait, "WaitTitle", "Play again", 50, {700, 70}, {0, 140, 0}, kInk, true);
    card->PlayAgainText = AddText(wait, "PlayAgainText", "", 36, {740, 200}, {0, 10, 0}, kInk);
    card->PlayAgainTimer = AddText(wait, "PlayAgainTimer", "", 44, {400, 60}, {0, -140, 0},
                                   Color::Hex("#e65100"), true);
    // Zero scale keeps the panel built but out of sight until ShowWait sets it to one; the button
    // is hidden and shown the same way.
    wait->scale = {0, 0, 0};
    card->PlayAgainWait = wait;
    return card;
}

void PlayAgainCard::Awake() {
    Inst = this;
}

void PlayAgainCard::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

bool PlayAgainCard::OnPlayAgain() {
    if (ended_ || asked_) return false;
    if (LocalGame()) {
        std::string error;
        if (!table_services::ReplayLocalGame(error)) {
            engine::log::Error("local table: no new game: {}", error);
            return false;
        }
        // A failed restart has returned above with asked_ still false, so another tap can try
        // again.
        asked_ = true;
        return true;
    }
    if (!tbid_) return false;  // no result yet: nothing to play again
    table_services::SendPlayAgain(*tbid_, std::nullopt);
    if (PrivateTable()) {
        asked_ = true;
        // Asked: the card now shows the wait; the button comes back if the fee was short.
        if (PlayAgain) PlayAgain->node()->scale = {0, 0, 0};
        ShowWait("Waiting for the others...");
    } else {
        // A public table: the server seats the player at a new one, as after the lobby's request
        // (the overlay covers the card meanwhile; a fee refused opens the buy-coins popup, and a
        // tap after buying asks again).
        table_services::OpenLoadingScreen("Finding a new table...");
    }
    return true;
}

void PlayAgainCard::Decline() {
    if (!tbid_ || ended_ || LocalGame() || !PrivateTable()) return;
    table_services::SendPlayAgain(*tbid_, false);
    // Declining counts as ended: a later tap on the button or a second Decline returns at once.
    ended_ = true;
}

void PlayAgainCard::ShowWait(const std::string& text) {
    if (PlayAgainText) PlayAgainText->text = text;
    if (PlayAgainWait) PlayAgainWait->scale = {1, 1, 1};
}

// The old routine is stopped before a new one starts, since two at once would both decrement
// secondsLeft_. With 3 the text runs "3 s", "2 s", "1 s", "0 s" and the routine ends; zero or a
// negative value is shown once, without a tick.
void PlayAgainCard::CountDown(int32_t seconds) {
    secondsLeft_ = seconds;
    clock_.Stop();
    if (PlayAgainTimer) PlayAgainTimer->text = std::to_string(secondsLeft_) + " s";
    // The card is passed as an argument, not captured: the coroutine frame keeps its parameters,
    // while the lambda object is a temporary that is gone by the first resume.
    clock_ = StartRoutine([](PlayAgainCard* self) -> engine::Routine {
        while (self->secondsLeft_ > 0) {
            co_await engine::Seconds(1.0);
            --self->secondsLeft_;
            if (self->PlayAgainTimer)
                self->PlayAgainTimer->text = std::to_string(self->secondsLeft_) + " s";
        }
    }(this));
}

void PlayAgainCard::Apply(const messages::PlayAgainStatus& status) {
    using S = messages::PlayAgainStatus::Status;
    // Until SetTable has given an id, a status for any table is accepted.
    if (tbid_ && status.tbid != *tbid_) return;  // about another table
    switch (status.status) {
        case S::Waiting:
        case S::Refused: {
            std::string lines;
            for (const messages::PlayAgainMember& m : status.players)
                lines += m.name + ": " + StateText(m.state) + "\n";
            if (status.status == S::Refused) {
                // The fee is short: a tap after buying coins counts.
                asked_ = false;
                if (PlayAgain) PlayAgain->node()->scale = {1, 1, 1};
                lines = status.msg + "\n" + lines;
            }
            ShowWait(lines);
            // A status without a timer leaves a running countdown as it is.
            if (status.timer) CountDown(*status.timer);
            break;
        }
        case S::Started:
            // Stopped before the text is cleared, as a further tick would write the seconds back.
            clock_.Stop();
            ShowWait("Starting the new game...");
            if (PlayAgainTimer) PlayAgainTimer->text = "";
            break;
        case S::Ended:
            clock_.Stop();
            ended_ = true;
            ShowWait(status.msg.empty() ? std::string("No new game.") : status.msg);
            if (PlayAgainTimer) PlayAgainTimer->text = "";
            // Only the lobby is left.
            if (PlayAgain) PlayAgain->node()->scale = {0, 0, 0};
            // A public table's tap opened this overlay, which would otherwise keep covering the
            // reason.
            table_services::CloseLoadingScreen();
            break;
    }
}

}  // namespace client
