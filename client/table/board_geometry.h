#pragma once

// Where everything lies on the 15 x 15 cross, in board units (one square is 2 units, the board's
// centre is the origin, +y up). Panel k (0 blue at the bottom left, 1 red, 2 green, 3 yellow,
// clockwise) owns one colour; its path position p (1..51) is track cell (13k + p - 1) mod 52,
// 52..56 its home column and 57 its destination triangle in the centre.

#include <array>
#include <string>

#include "engine/math.h"

namespace client::board {

constexpr float kSquare = 2.0f;
constexpr int kTrackCells = 52;
constexpr int kPathLength = 57;

// Colour names and token letters by panel.
const char* ColorOfPanel(int panel);         // "blue", "red", "green", "yellow"
const char* CapitalColorOfPanel(int panel);  // "Blue", ...
char LetterOfPanel(int panel);               // 'B', 'R', 'G', 'Y'
// The panel of a colour name; -1 for an unknown one.
int PanelOfColor(const std::string& color);

// Centre of grid square (col, row), 0..14 each, row 0 at the bottom.
engine::Vec3 GridPoint(float col, float row);
// Track cell t (0..51), clockwise from blue's first path cell.
engine::Vec3 TrackPoint(int t);
int TrackCellOf(int panel, int position);  // position 1..51
bool IsStarTrackCell(int t);
// Home column square k (0..4, positions 52..56) of a panel.
engine::Vec3 HomeColumnPoint(int panel, int k);
// The destination cell (position 57) and its four slots, relative to the cell.
engine::Vec3 DestinationPoint(int panel);
std::array<engine::Vec3, 4> DestinationSlots(int panel);
// The centre of the panel's home yard and its four token spots.
engine::Vec3 YardCentre(int panel);
engine::Vec3 HomeSpotPoint(int panel, int i);

// Turns a board vector by k quarter turns clockwise.
engine::Vec3 TurnClockwise(engine::Vec3 v, int quarterTurns);

}  // namespace client::board
