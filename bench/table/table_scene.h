#pragma once

// A table screen with four seated players in a world of its own, for the benchmark and the
// screenshots: stored settings in a temporary folder, the real packed archive of the build.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset_archive.h"
#include "engine/settings.h"
#include "engine/world.h"

namespace client::bench {

class TableScene {
  public:
    TableScene();
    ~TableScene();

    engine::World& world() { return *world_; }
    void Step(int frames = 1);
    void StepSeconds(double s) { Step(static_cast<int>(s * 60 + 0.5)); }
    bool archiveLoaded() const { return archive_ != nullptr; }

    // Seats, names, scores and the table's prize, as the table snapshot leaves them.
    void SeatFour(int ownSeat = 0);
    // A turn start as the turn-start event applies it.
    void StartTurn(int seat, int seconds = 30);
    // Token positions of every seat (token 1 first), laid out at once.
    void Place(const std::vector<std::vector<int>>& positions);
    // The server's roll and move of one seat's token (0-based index); a capture when given.
    void Roll(int seat, int value);
    void Move(int seat, int kukari, int dice, int victimSeat = -1, int victimKukari = -1);

  private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::Settings> settings_;
    std::unique_ptr<engine::AssetArchive> archive_;
    std::unique_ptr<engine::World> world_;
};

}  // namespace client::bench
