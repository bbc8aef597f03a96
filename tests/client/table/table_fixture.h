#pragma once

// A table screen in a world of its own, with stored settings in a temporary folder and an archive
// holding every sprite name the table asks for. Frames are stepped by hand.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/core/gs.h"
#include "client/table/game_manager.h"
#include "client/table/ludo_board_controller.h"
#include "client/table/ludo_box_property.h"
#include "client/table/ludo_dice.h"
#include "client/table/ludo_home_controller.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/ludo_player.h"
#include "client/table/players.h"
#include "client/table/table_services.h"
#include "engine/asset_archive.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace client::testing {

constexpr double kFrame = 1.0 / 60;

// Writes a zip archive with a tiny picture under each name.
void WriteArchive(const std::filesystem::path& file, const std::vector<std::string>& sprites);
// Every sprite name the table screens look up.
std::vector<std::string> TableSpriteNames();

class TableTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Loads a table screen (done once by SetUp with "LudoPlay").
    void LoadTable(const std::string& screen);

    void Step(int frames = 1, double dt = kFrame);
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }
    // Steps until no move animation runs (at most `limit` frames); returns the frames stepped.
    int StepUntilStill(int limit = 2000);

    // Seats players as the table snapshot does: panels shown, tokens made on their first cell.
    void SeatPlayers(int ownSeat, const std::vector<int>& seats);
    // The turn start of a seat, as the turn-start event applies it.
    void StartTurn(int seat, int turnSeconds = 30);
    // The roll result for a seat, animation played to its end.
    void RollResult(int seat, int value);
    // The server's move of a seat's token (0-based index, as on the wire).
    void MoveEvent(int seat, int kukari, int diceValue);
    // The server's capture of a seat's token.
    void KillEvent(int seat, int kukari);

    LudoPlayer* Token(const std::string& name) const;
    LudoBoxProperty* Cell(const std::string& name) const;
    Players* Panel(int seat) const { return gm()->GetPlayerSetIndex(seat); }
    LudoHomeController* Home(const std::string& colour) const;
    GameManager* gm() const { return GameManager::Inst; }
    LudoMatchController* mc() const { return LudoMatchController::Inst; }
    GS& gs() const { return *GS::Inst; }
    // How many log lines since the test's start hold the text.
    int CountLog(const std::string& fragment) const;
    int Sounds(const std::string& clip) const { return CountLog("sound: " + clip); }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Settings> settings_;
    std::unique_ptr<engine::AssetArchive> archive_;
    std::unique_ptr<engine::World> world_;
    uint64_t logStart_ = 0;
};

}  // namespace client::testing
