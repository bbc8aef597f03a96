#pragma once

// ShopCell: one power pack of the shop. Its buy button sends "PURCHASEPOWER" with the pack's id;
// the server answers with the new coins ("UC") and power counts ("POWERSTABLE").

#include <string>

#include "engine/component.h"

namespace engine {
class Text;
}

namespace client {

class ShopCell : public engine::Component {
  public:
    std::string _id;
    engine::Text* packLabel = nullptr;
    engine::Text* oddPowerTxt = nullptr;
    engine::Text* evenPowerTxt = nullptr;
    engine::Text* highPowerTxt = nullptr;
    engine::Text* lowPowerText = nullptr;
    engine::Text* coins = nullptr;

    void OnClickPurchaseCoin();
};

}  // namespace client
