/*
 * Small helpers through which the table handlers reach the screen: the controllers are looked up
 * afresh on each call, visibility is a scale of one or zero set on the node, and a seat's power
 * counts are stored on its panel first and shown from there.
 */
#include "client/table/table_panels.h"

#include <stdexcept>

#include "client/services/img_loader.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/players.h"
#include "engine/node.h"
#include "engine/widgets.h"

namespace client::table_events {

TableParts CurrentTable() {
    return {GameManager::Inst, LudoMatchController::Inst};
}

TableParts RequireTable() {
    TableParts t = CurrentTable();
    // One missing controller is enough to throw, so callers can use both pointers untested.
    if (!t.gm || !t.mc) throw std::runtime_error("no table screen is showing");
    return t;
}

void ShowNode(engine::Node* n) {
    if (n) n->scale = {1, 1, 1};
}

void HideNode(engine::Node* n) {
    if (n) n->scale = {0, 0, 0};
}

void LoadPanelPicture(Players& panel, const std::string& url) {
    if (url.empty() || !panel.PlayerProfile) return;
    // The loader is added with the first picture and reused for later ones.
    engine::Node* n = panel.PlayerProfile->node();
    IMGLoader* loader = n->GetComponent<IMGLoader>();
    if (!loader) loader = n->AddComponent<IMGLoader>();
    loader->LoadIMG(url);
}

void StorePowerCounts(Players& panel, const messages::PowerCounts& powers) {
    panel.eventCount = powers.even;
    panel.oddCount = powers.odd;
    panel.highCount = powers.high;
    panel.lowCount = powers.low;
}

void ShowPowerCounts(GameManager& gm, const Players& panel) {
    gm.updateDicePowerCounter(panel.eventCount, panel.oddCount, panel.highCount, panel.lowCount);
}

}  // namespace client::table_events
