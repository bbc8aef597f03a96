#pragma once

// The dice check on the result card: one mark between the ranks and the card's button, one of
// "Dice verified: 41 rolls", "Dice checked: 38 of 41 rolls (3 while away)", "Dice check failed
// at roll 17: expected 4, seen 6" and "Dice not checkable: no commitment from the server". A tap
// on the mark opens the roll panel: each seat's rolls and the count of each face, what the
// verdict means, and a button that saves the game's record to a file (for `ludo --verify` and
// server/tools/verify-record.mjs).

#include <array>
#include <string>

#include "client/core/dice_check.h"
#include "engine/component.h"
#include "engine/widgets.h"

namespace client {

class DiceProofCard : public engine::Component {
  public:
    static DiceProofCard* Inst;

    engine::Node* DiceProofMark = nullptr;  // the mark's button, hidden until a verdict
    engine::Text* DiceProofMarkText = nullptr;
    engine::Node* DiceProofPanel = nullptr;  // the roll panel (scale 0 while closed)
    engine::Text* DiceProofSummary = nullptr;
    std::array<engine::Node*, 4> seatRows{};   // one row per seat that played, the rest hidden
    std::array<engine::Text*, 4> seatHeads{};  // "Player: 12 rolls"
    std::array<engine::Text*, 4> seatFaces{};  // "1: 2   2: 3 ..."
    std::array<engine::Text*, 4> seatRolls{};  // "6 3 1 ..."
    engine::Text* DiceProofNote = nullptr;

    void Show(const DiceVerdict& verdict, const std::array<std::string, 4>& names);
    // A mark kept from an earlier check (a replayed game's): shown as it was, without the roll
    // panel, which has nothing to show for it.
    void ShowMark(const std::string& mark);
    void OnClickButton(const std::string& name);

    // What the panel says the verdict means.
    static std::string NoteText(const DiceVerdict& verdict);
    // The mark's face size: one line for a short mark, two lines for a long one.
    static int MarkFontSize(const std::string& mark);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void SaveRecord();
};

// The mark and the panel, under the result screen's node.
void BuildDiceProofCard(engine::Node* result);

}  // namespace client
