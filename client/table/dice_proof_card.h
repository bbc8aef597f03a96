#pragma once

// The dice check on the result card: one line under the ranks ("Dice verified: 41 rolls" or
// "Dice check failed at roll 17: expected 4, seen 6"), nothing when there was nothing to check.
// A tap on the line opens a small panel with each seat's rolls and the count of each face.

#include <array>
#include <string>

#include "client/table/dice_proof.h"
#include "engine/component.h"
#include "engine/widgets.h"

namespace client {

class DiceProofCard : public engine::Component {
  public:
    static DiceProofCard* Inst;

    engine::Node* DiceProofMark = nullptr;  // the line's button, hidden until a verdict
    engine::Text* DiceProofMarkText = nullptr;
    engine::Node* DiceProofPanel = nullptr;  // the roll panel (scale 0 while closed)
    engine::Text* DiceProofSummary = nullptr;
    std::array<engine::Node*, 4> seatRows{};   // one row per seat that played, the rest hidden
    std::array<engine::Text*, 4> seatHeads{};  // "Player: 12 rolls"
    std::array<engine::Text*, 4> seatFaces{};  // "1×2  2×3 ..."
    std::array<engine::Text*, 4> seatRolls{};  // "6 3 1 ..."
    engine::Text* DiceProofNote = nullptr;

    void Show(const dice_proof::Verdict& verdict, const std::array<std::string, 4>& names);
    void OnClickButton(const std::string& name);

    static std::string MarkText(const dice_proof::Verdict& verdict);

  protected:
    void Awake() override;
    void OnDestroy() override;
};

// The line and the panel, under the result screen's node.
void BuildDiceProofCard(engine::Node* result);

}  // namespace client
