#pragma once
// The board shared with the game server: a 52-cell track, seat s starting at cell 13*s, path
// positions 1..51 on the track, 52..56 the home column and 57 the destination.
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace rules {

inline constexpr int kTrackCells = 52;
inline constexpr int kLastTrackPos = 51;
inline constexpr int kHomePos = 57;
inline constexpr int kStartPos = 1;
inline constexpr int kTokens = 4;

using Tokens = std::array<int, kTokens>;

// One seat's tokens, as the capture rule sees the board.
struct Piece {
    int seat = 0;
    Tokens tokens{kStartPos, kStartPos, kStartPos, kStartPos};
};

struct Capture {
    int seat = 0;
    int token = 0;
    bool operator==(const Capture&) const = default;
};

bool IsStarCell(int cell);
// The track cell of a seat's path position, -1 off the shared track (home column, destination).
int TrackCell(int seat, int pos);
bool IsMovable(int pos, int roll);
std::vector<int> MovableTokens(const Tokens& tokens, int roll);
// The capture made by moving `token` of `seat` by `roll`: the landing cell must be a non-star
// track cell holding exactly one token, of another colour, standing at position 2..51 of its path.
std::optional<Capture> FindCapture(std::span<const Piece> pieces, int seat, int token, int roll);

}  // namespace rules
