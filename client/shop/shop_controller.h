#pragma once

// ShopController: the power shop. The server's "INAPPPOWERLIST" rebuilds its cells (named "0",
// "1", ... in list order) and opens it; every "UC" closes it. Shown at scale 1, hidden at 0.

#include <vector>

#include "client/net/messages/shop.h"
#include "engine/component.h"

namespace engine {
class Node;
}

namespace client {

class ShopCell;

class ShopController : public engine::Component {
  public:
    static ShopController* Inst;

    // The template name of one pack cell, and the container the cells go in.
    std::string shopCellPrefab = "ShopCell";
    engine::Node* shopCellParent = nullptr;
    std::vector<ShopCell*> shopCellList;
    std::vector<messages::PowerPack> shopJsonList;  // the packs of the last list

    void OnReceive_INAPPPOWERLIST_DATA(const messages::PowerPackList& list);
    void CloseScreen();
    void DE_cells();
    // The shop's own buttons: "closeShop".
    void OnClickButton(const std::string& btnName);

    // Height of one cell in the list, layout units.
    static constexpr float kCellHeight = 250;

  protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace client
