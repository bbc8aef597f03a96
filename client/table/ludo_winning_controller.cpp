/*
 * Fills four prize tooltips and shows or hides them. Awake finds each panel and its text by node
 * name; the setters write the text and OnClickButton toggles the panel. A panel or text that was
 * not found stays null, and calls for it do nothing.
 */
#include "client/table/ludo_winning_controller.h"

#include "client/core/value_error.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"

namespace client {

LudoWinningController* LudoWinningController::Inst = nullptr;

namespace {

// The text node is looked up under the panel by the panel's name plus "Text", so secondInfoToolTip
// needs secondInfoToolTipText; renaming one without the other leaves text null.
void Bind(engine::World& w, const char* panel, engine::Node*& node, engine::Text*& text) {
    node = w.FindNode(panel);
    text = nullptr;
    if (node)
        if (engine::Node* t = node->Find(std::string(panel) + "Text"))
            text = t->GetComponent<engine::Text>();
}

}  // namespace

void LudoWinningController::Awake() {
    Inst = this;
    Bind(world(), "firstInfoToopTip", firstInfoToopTip, firstInfoToopTipText);
    Bind(world(), "secondInfoToolTip", secondInfoToolTip, secondInfoToolTipText);
    Bind(world(), "thirdInfoToolTip", thirdInfoToolTip, thirdInfoToolTipText);
    Bind(world(), "forthInfoToolTip", forthInfoToolTip, forthInfoToolTipText);
}

void LudoWinningController::OnDestroy() {
    engine::ReleaseInstance(Inst, this);
}

void LudoWinningController::Fill(engine::Text* text, const messages::PrizeTexts& value) {
    if (!text) return;
    try {
        // The string is built in full before it is assigned, so a ServerValueError leaves the
        // former text in place. Winning 80 and bonus 20 read "W 80 |  B 20".
        text->text = "W " + *value.winning + " |  B " + *value.bonus;
    } catch (const ServerValueError& e) {
        engine::log::Error("LudoWinningController : {}", e.what());
    }
}

void LudoWinningController::setFirstTextData(const messages::PrizeTexts& value) {
    Fill(firstInfoToopTipText, value);
}
void LudoWinningController::setSecondTextData(const messages::PrizeTexts& value) {
    Fill(secondInfoToolTipText, value);
}
void LudoWinningController::setThirdTextData(const messages::PrizeTexts& value) {
    Fill(thirdInfoToolTipText, value);
}
void LudoWinningController::setForthTextData(const messages::PrizeTexts& value) {
    Fill(forthInfoToolTipText, value);
}

void LudoWinningController::OnClickButton(const std::string& value) {
    engine::Node* panel = nullptr;
    if (value == "1")
        panel = firstInfoToopTip;
    else if (value == "2")
        panel = secondInfoToolTip;
    else if (value == "3")
        panel = thirdInfoToolTip;
    else if (value == "4")
        panel = forthInfoToolTip;
    if (!panel) return;
    // Hidden means scale zero. The other panels are not touched, so several can be open together.
    panel->scale = panel->scale.x == 0 ? engine::Vec3::One() : engine::Vec3::Zero();
}

}  // namespace client
