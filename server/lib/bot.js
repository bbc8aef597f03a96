// How a bot picks its token: a capture first, then the most advanced token that can move.
import { findCapture, movableTokens } from './board.js';

export function chooseBotToken(pieces, seat, roll) {
  const mine = pieces.find((p) => p.seat === seat);
  const movable = movableTokens(mine.tokens, roll);
  const capturing = movable.find((i) => findCapture(pieces, seat, i, roll));
  if (capturing !== undefined) return capturing;
  return movable.reduce((best, i) => (mine.tokens[i] > mine.tokens[best] ? i : best), movable[0]);
}
