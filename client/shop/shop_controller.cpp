/*
 * Turns each power-pack list into a column of cells under shopCellParent and opens or closes the
 * shop by scaling its node between 1 and 0. A new list first destroys the previous cells, and the
 * shop is scaled up only once the whole list has been built without stopping early. Closing
 * changes the scale alone and leaves the cells in place.
 */
#include "client/shop/shop_controller.h"

#include "client/shop/shop_cell.h"
#include "client/shop/shop_routes.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace client {

ShopController* ShopController::Inst = nullptr;

namespace {
void SetText(engine::Text* t, const std::string& s) {
    if (t) t->text = s;
}
}  // namespace

void ShopController::Awake() {
    // Inst comes first because the shop's routes reach the controller through it. Registration
    // does nothing after the first call, so a controller made for a later screen only takes over
    // Inst.
    Inst = this;
    RegisterShopRoutes();
}

void ShopController::OnDestroy() {
    ReleaseInstance(Inst, this);
}

void ShopController::DE_cells() {
    for (ShopCell* cell : shopCellList)
        if (cell && cell->node()) cell->node()->Destroy();
    // The pointers must go with the nodes they belonged to, or the next call would reach destroyed
    // cells.
    shopCellList.clear();
    shopJsonList.clear();
}

void ShopController::OnReceive_INAPPPOWERLIST_DATA(const messages::PowerPackList& list) {
    DE_cells();
    if (!list.isList) {
        engine::log::Error("INAPPPOWERLIST: \"data\" is not a list");
        return;
    }
    shopJsonList = list.packs;
    for (size_t i = 0; i < list.packs.size(); ++i) {
        const messages::PowerPack& pack = list.packs[i];
        engine::Node* n =
            shopCellParent ? world().Instantiate(shopCellPrefab, *shopCellParent) : nullptr;
        ShopCell* cell = n ? n->GetComponent<ShopCell>() : nullptr;
        // Covers both a missing container or template (no node at all) and a node without a
        // ShopCell, which is destroyed again here.
        if (!cell) {
            engine::log::Error("ShopController: no cell template \"{}\"", shopCellPrefab);
            if (n) n->Destroy();
            return;
        }
        n->scale = {1, 1, 1};
        // Cells run downwards from the container's origin: cell 0 at y 0, cell 1 at -250, cell 2
        // at -500.
        n->position = {0, -static_cast<float>(i) * kCellHeight, 0};
        n->SetName(std::to_string(i));
        cell->_id = pack.id;
        SetText(cell->packLabel, pack.packId + " PACK");
        SetText(cell->evenPowerTxt, pack.evenPower + "x");
        SetText(cell->oddPowerTxt, pack.oddPower + "x");
        SetText(cell->highPowerTxt, pack.highPower + "x");
        SetText(cell->lowPowerText, pack.lowPower + "x");
        SetText(cell->coins, pack.coins);
        shopCellList.push_back(cell);
    }
    // An entry that does not read stops the list there: the cells before it stay, the shop
    // stays shut.
    if (list.stoppedAt) {
        engine::log::Error("INAPPPOWERLIST: {}", *list.stoppedAt);
        return;
    }
    node()->scale = {1, 1, 1};
}

void ShopController::CloseScreen() {
    node()->scale = {0, 0, 0};
}

void ShopController::OnClickButton(const std::string& btnName) {
    if (btnName == "closeShop") CloseScreen();
}

}  // namespace client
