// The board model shared with the client: a 52-cell track, seat s starting at cell 13*s,
// path positions 1..51 on the track, 52..56 the home column and 57 the destination.
export const TRACK_CELLS = 52;
export const LAST_TRACK_POS = 51;
export const HOME_POS = 57;
export const START_POS = 1;
export const STAR_CELLS = new Set([0, 8, 13, 21, 26, 34, 39, 47]);

export function trackCell(seat, pos) {
  if (pos < 1 || pos > LAST_TRACK_POS) return -1;
  return (13 * seat + pos - 1) % TRACK_CELLS;
}

// The client's rule for a token that may move with roll r.
export function isMovable(pos, roll) {
  if (pos + roll > HOME_POS) return false;
  return pos !== 0 || roll === 6;
}

export function movableTokens(tokens, roll) {
  return tokens.flatMap((pos, i) => (isMovable(pos, roll) ? [i] : []));
}

// The capture the move of token `token` of `seat` by `roll` makes, or null.
// pieces: [{ seat, tokens: [4 positions] }] of every seat still on the board.
// Mirrors the client: the landing cell must be a non-star track cell holding exactly one
// token, of another colour, standing at position 2..51 of its own path.
export function findCapture(pieces, seat, token, roll) {
  const mover = pieces.find((p) => p.seat === seat);
  const from = mover.tokens[token];
  if (from < 1 || from > LAST_TRACK_POS) return null;
  const cell = trackCell(seat, from + roll);
  if (cell < 0 || STAR_CELLS.has(cell)) return null;
  const onCell = [];
  for (const p of pieces) {
    p.tokens.forEach((pos, i) => {
      if (p.seat === seat && i === token) return;
      if (trackCell(p.seat, pos) === cell) onCell.push({ seat: p.seat, token: i, pos });
    });
  }
  if (onCell.length !== 1) return null;
  const victim = onCell[0];
  if (victim.seat === seat || victim.pos < 2) return null;
  return { seat: victim.seat, token: victim.token };
}
