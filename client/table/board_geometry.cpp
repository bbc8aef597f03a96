#include "client/table/board_geometry.h"

namespace client::board {

namespace {

using engine::Vec3;

// Blue's quarter of the track as grid squares: up the left column of the bottom arm, along the
// lower row of the left arm, round its end. The other quarters are this one turned.
constexpr float kBlueQuarter[13][2] = {{6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {5, 6}, {4, 6},
                                       {3, 6}, {2, 6}, {1, 6}, {0, 6}, {0, 7}, {0, 8}};

}  // namespace

const char* ColorOfPanel(int panel) {
    static const char* names[] = {"blue", "red", "green", "yellow"};
    return names[((panel % 4) + 4) % 4];
}

const char* CapitalColorOfPanel(int panel) {
    static const char* names[] = {"Blue", "Red", "Green", "Yellow"};
    return names[((panel % 4) + 4) % 4];
}

char LetterOfPanel(int panel) {
    return "BRGY"[((panel % 4) + 4) % 4];
}

int PanelOfColor(const std::string& color) {
    for (int k = 0; k < 4; ++k)
        if (color == ColorOfPanel(k)) return k;
    return -1;
}

Vec3 TurnClockwise(Vec3 v, int quarterTurns) {
    for (int i = 0; i < ((quarterTurns % 4) + 4) % 4; ++i) v = {v.y, -v.x, v.z};
    return v;
}

Vec3 GridPoint(float col, float row) {
    return {(col - 7) * kSquare, (row - 7) * kSquare, 0};
}

Vec3 TrackPoint(int t) {
    t = ((t % kTrackCells) + kTrackCells) % kTrackCells;
    const float* sq = kBlueQuarter[t % 13];
    return TurnClockwise(GridPoint(sq[0], sq[1]), t / 13);
}

int TrackCellOf(int panel, int position) {
    return (13 * panel + position - 1) % kTrackCells;
}

bool IsStarTrackCell(int t) {
    return t % 13 == 0 || t % 13 == 8;
}

Vec3 HomeColumnPoint(int panel, int k) {
    return TurnClockwise(GridPoint(7, 1 + static_cast<float>(k)), panel);
}

Vec3 DestinationPoint(int panel) {
    return TurnClockwise({0, -1.75f, 0}, panel);
}

std::array<Vec3, 4> DestinationSlots(int panel) {
    // Inside the colour's triangle of the centre square: two at its base, two nearer the tip.
    std::array<Vec3, 4> slots = {Vec3{-1.0f, -0.45f, 0}, Vec3{1.0f, -0.45f, 0},
                                 Vec3{-0.45f, 0.55f, 0}, Vec3{0.45f, 0.55f, 0}};
    for (auto& s : slots) s = TurnClockwise(s, panel);
    return slots;
}

Vec3 YardCentre(int panel) {
    return TurnClockwise(GridPoint(2.5f, 2.5f), panel);
}

Vec3 HomeSpotPoint(int panel, int i) {
    static const Vec3 offsets[4] = {
        {-1.7f, 1.7f, 0}, {1.7f, 1.7f, 0}, {-1.7f, -1.7f, 0}, {1.7f, -1.7f, 0}};
    return YardCentre(panel) + TurnClockwise(offsets[i & 3], panel);
}

}  // namespace client::board
