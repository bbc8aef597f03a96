#pragma once

// The result screen's prize tooltips: one per finishing rank, showing how its prize splits into
// winning and bonus amounts, each toggled by its rank button.

#include <array>
#include <string>

#include "client/net/messages/result.h"
#include "engine/component.h"
#include "engine/widgets.h"

namespace client {

class LudoWinningController : public engine::Component {
  public:
    static LudoWinningController* Inst;

    engine::Node *firstInfoToopTip = nullptr, *secondInfoToolTip = nullptr,
                 *thirdInfoToolTip = nullptr, *forthInfoToolTip = nullptr;
    engine::Text *firstInfoToopTipText = nullptr, *secondInfoToolTipText = nullptr,
                 *thirdInfoToolTipText = nullptr, *forthInfoToolTipText = nullptr;

    void setFirstTextData(const messages::PrizeTexts& value);
    void setSecondTextData(const messages::PrizeTexts& value);
    void setThirdTextData(const messages::PrizeTexts& value);
    void setForthTextData(const messages::PrizeTexts& value);
    void OnClickButton(const std::string& value);

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    static void Fill(engine::Text* text, const messages::PrizeTexts& value);
};

}  // namespace client
