#pragma once

// PlayOnlineCotroller: the play-online popup over the lobby. Shows the entry fee and what a
// two-seat and a four-seat table pay out (level 0 of the fee list), and asks the server for a
// seat at a public table with `bootValue`.

#include <cstdint>
#include <string>

#include "engine/component.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

namespace client {

class PlayOnlineCotroller : public engine::Component {
  public:
    static PlayOnlineCotroller* Inst;

    engine::Node* bg = nullptr;
    engine::Node* popup = nullptr;
    engine::Node* PlayingRulesPopupBG = nullptr;
    engine::Node* PlayingRulesPopup = nullptr;
    engine::Text* entryAmountText = nullptr;
    engine::Text* twoWinText = nullptr;
    engine::Text* fourPlayerText = nullptr;
    int32_t bootValue = 0;  // the fee sent with "PLAY_GAME"; set by the fee list
    // The "DiceLess" choice: while it is on, "1vs1" and "4Player" ask for a dice-less table.
    bool diceLess = false;
    engine::Node* diceLessSelected = nullptr;  // the choice's selected look
    engine::Node* diceLessRule = nullptr;      // the one-line rule shown while it is on
    // The "Quick" choice: while it is on, the table asked for plays to 100 with 20 s turns.
    bool quick = false;
    engine::Node* quickSelected = nullptr;

    // Fills the texts and opens the screen; does not open without a fee level to show.
    void OpenScreen();
    void CloseScreen();
    // "1vs1", "4Player", "DiceLess", "Quick", "OpenRulesPopup", "CloseRulesPopup".
    void OnClickButton(const std::string& btnName);
    // Returns false when there is no level 0 to show.
    bool setTextValue();

  protected:
    void Awake() override;
    void ShowDiceLessChoice();
    void OnDestroy() override;
};

// "win " and a line break before the amount, as both mode screens show it.
std::string WinText(int32_t amount);
// Shows entry-fee level 0 in the three texts of a mode screen; false (and a log line naming
// `who`) when there is no level yet.
bool ShowFirstFeeLevel(const char* who, engine::Text* entryAmountText, engine::Text* twoWinText,
                       engine::Text* fourPlayerText);

}  // namespace client
