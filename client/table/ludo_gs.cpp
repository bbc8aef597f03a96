/*
 * Fills the skin's sprite lists by colour and face, in Awake and again in Start. The dice and the
 * homes read these lists through Inst, so they must be filled before the first token is made.
 */
#include "client/table/ludo_gs.h"

#include <string>

#include "client/table/table_services.h"

namespace client {

LudoGS* LudoGS::Inst = nullptr;

// The order blue, red, green, yellow must match SkinIndexOf in the home controller, which picks
// the token picture by index.
const char* const LudoGS::kTokenNames[4] = {"Playing_BlueToken", "Playing_RedToken",
                                            "Playing_GreenToken", "Playing_YellowToken"};
// The last entry repeats the first frame, so dice1 shows twice in a row when the cycle wraps.
const char* const LudoGS::kDiceAnimNames[8] = {"dice1", "dice2", "dice3", "dice4",
                                               "dice5", "dice6", "dice7", "dice1"};

void LudoGS::Awake() {
    Inst = this;
    totalSecond = 30;
    // Also at creation: a snapshot applied in the frame the screen is built makes tokens before
    // the screen has started.
    LoadSprites();
}

void LudoGS::Start() {
    LoadSprites();
}

void LudoGS::OnDestroy() {
    // Clears the pointer only if it still refers to this object, so a newer instance stays
    // registered.
    if (Inst == this) Inst = nullptr;
}

void LudoGS::LoadSprites() {
    using table_services::SetBackUISprite;
    for (int i = 0; i < 4; ++i) Token_image[i] = SetBackUISprite(kTokenNames[i]);
    for (int i = 0; i < 8; ++i) dice_anim[i] = SetBackUISprite(kDiceAnimNames[i]);
    for (int i = 0; i < 6; ++i) {
        // Index 0 gives names such as "blue_dice_1", which is why the die reads entry roll - 1.
        std::string face = "_dice_" + std::to_string(i + 1);
        blue_dice_image[i] = SetBackUISprite("blue" + face);
        yellow_dice_image[i] = SetBackUISprite("yellow" + face);
        green_dice_image[i] = SetBackUISprite("green" + face);
        red_dice_image[i] = SetBackUISprite("red" + face);
    }
    yellowReloadDice = SetBackUISprite("yellow_ReloadDice");
    redReloadDice = SetBackUISprite("red_ReloadDice");
    blueReloadDice = SetBackUISprite("blue_ReloadDice");
    greenReloadDice = SetBackUISprite("green_ReloadDice");
}

}  // namespace client
