// How long the table's token animations take in game time, at 60, 30 and 20 frames per second:
// a move of 1 to 6 hops, a move that reaches the destination (57), and the walk back of a
// captured token from near and far. The server's waits after a move are derived from these
// figures (server/README.md, "Pacing"). Usage: table_move_pace

#include <cstdio>
#include <vector>

#include "client/core/gs.h"
#include "client/table/ludo_match_controller.h"
#include "client/table/ludo_player.h"
#include "engine/node.h"
#include "table_scene.h"

using client::GS;
using client::LudoMatchController;
using client::LudoPlayer;
using client::bench::TableScene;

namespace {

constexpr int kLimit = 60 * 60;  // frames; a move that takes longer is reported as such

LudoPlayer* Token(TableScene& scene, const char* name) {
    return scene.world().FindNode(name)->GetComponent<LudoPlayer>();
}

// Seconds from the move event until the move's completion, for a token of seat 0 at `from`.
double MoveSeconds(TableScene& scene, int from, int hops, double dt) {
    scene.Place({{from, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
    scene.Step();
    scene.Move(0, 0, hops);
    int frames = 0;
    while (GS::Inst->isMUKAnimation && frames < kLimit) {
        scene.world().Step(dt);
        ++frames;
    }
    return frames * dt;
}

// Seconds of the walk back of seat 2's token 1 captured at its position `at`.
double WalkBackSeconds(TableScene& scene, int at, double dt) {
    scene.Place({{1, 1, 1, 1}, {1, 1, 1, 1}, {at, 1, 1, 1}, {1, 1, 1, 1}});
    scene.Step();
    LudoPlayer* victim = Token(scene, "G1");
    victim->StarGoAnim();
    int frames = 0;
    while (victim->IsWalkingBack() && frames < kLimit) {
        scene.world().Step(dt);
        ++frames;
    }
    return frames * dt;
}

}  // namespace

int main() {
    TableScene scene;
    scene.SeatFour();
    scene.StartTurn(0, 3600);
    const double rates[] = {60, 30, 20};
    std::printf("%-34s %8s %8s %8s\n", "animation (seconds of game time)", "60 fps", "30 fps",
                "20 fps");
    for (int hops = 1; hops <= 6; ++hops) {
        std::printf("move of %d hop%s from position 10       ", hops, hops == 1 ? " " : "s");
        for (double fps : rates) std::printf(" %8.2f", MoveSeconds(scene, 10, hops, 1 / fps));
        std::printf("\n");
    }
    std::printf("%-34s", "move of 5 hops into 57 (home)");
    for (double fps : rates) std::printf(" %8.2f", MoveSeconds(scene, 52, 5, 1 / fps));
    std::printf("\n");
    for (int at : {7, 30, 51}) {
        std::printf("walk back after a capture at %-5d", at);
        for (double fps : rates) std::printf(" %8.2f", WalkBackSeconds(scene, at, 1 / fps));
        std::printf("\n");
    }
    return 0;
}
