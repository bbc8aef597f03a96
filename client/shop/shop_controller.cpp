#include "client/shop/shop_controller.h"

#include "client/shop/shop_cell.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/widgets.h"
#include "engine/world.h"

namespace client {

ShopController* ShopController::Inst = nullptr;

namespace {
struct PackTexts {
    std::string id, packId, evenPower, oddPower, highPower, lowPower, coins;
};

PackTexts ReadPack(const Json& entry) {
    return {ServerText(entry, "_id"),       ServerText(entry, "packId"),
            ServerText(entry, "evenPower"), ServerText(entry, "oddPower"),
            ServerText(entry, "highPower"), ServerText(entry, "lowPower"),
            ServerText(entry, "coins")};
}

void SetText(engine::Text* t, const std::string& s) {
    if (t) t->text = s;
}
}  // namespace

void ShopController::Awake() {
    Inst = this;
}

void ShopController::OnDestroy() {
    ReleaseInstance(Inst, this);
}

void ShopController::DE_cells() {
    for (ShopCell* cell : shopCellList)
        if (cell && cell->node()) cell->node()->Destroy();
    shopCellList.clear();
    shopJsonList = Json::array();
}

void ShopController::OnReceive_INAPPPOWERLIST_DATA(const Json& data) {
    DE_cells();
    shopJsonList = data;
    if (!data.is_array()) {
        engine::log::Error("INAPPPOWERLIST: \"data\" is not a list");
        return;
    }
    try {
        for (size_t i = 0; i < data.size(); ++i) {
            // Read the whole entry first: an entry that lacks a key leaves no half-filled cell.
            const PackTexts pack = ReadPack(data[i]);
            engine::Node* n =
                shopCellParent ? world().Instantiate(shopCellPrefab, *shopCellParent) : nullptr;
            ShopCell* cell = n ? n->GetComponent<ShopCell>() : nullptr;
            if (!cell) {
                engine::log::Error("ShopController: no cell template \"{}\"", shopCellPrefab);
                if (n) n->Destroy();
                return;
            }
            n->scale = {1, 1, 1};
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
    } catch (const std::exception& e) {
        engine::log::Error("INAPPPOWERLIST: {}", e.what());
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
