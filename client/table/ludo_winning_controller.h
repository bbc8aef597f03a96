#pragma once

// The result screen's prize tooltips: one per finishing rank, showing how its prize splits into
// winning and bonus amounts, each toggled by its rank button.

#include <array>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/widgets.h"

namespace client {

class LudoWinningController : public engine::Component {
  public:
    using Json = nlohmann::ordered_json;
    static LudoWinningController* Inst;

    engine::Node *firstInfoToopTip = nullptr, *secondInfoToolTip = nullptr,
                 *thirdInfoToolTip = nullptr, *forthInfoToolTip = nullptr;
    engine::Text *firstInfoToopTipText = nullptr, *secondInfoToolTipText = nullptr,
                 *thirdInfoToolTipText = nullptr, *forthInfoToolTipText = nullptr;

    void setFirstTextData(const Json& value);
    void setSecondTextData(const Json& value);
    void setThirdTextData(const Json& value);
    void setForthTextData(const Json& value);
    void OnClickButton(const std::string& value);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    static void Fill(engine::Text* text, const Json& value);
};

}  // namespace client
