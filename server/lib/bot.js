// How a bot plays. It decides from the public table view only, the board and the die that every
// player at the table is shown; it is handed no secret and no future roll, so it plays as a person
// at the table could. This module imports nothing but the board's rules.
import { findCapture, movableTokens } from './board.js';

// A bot always rolls a normal roll.
export const BOT_ROLL_TYPE = 'normal';

// The token for `roll`: a capture first, then the most advanced token that can move.
export function chooseBotToken(pieces, seat, roll) {
  const mine = pieces.find((p) => p.seat === seat);
  const movable = movableTokens(mine.tokens, roll);
  const capturing = movable.find((i) => findCapture(pieces, seat, i, roll));
  if (capturing !== undefined) return capturing;
  return movable.reduce((best, i) => (mine.tokens[i] > mine.tokens[best] ? i : best), movable[0]);
}

// view: { si, diceValue, tb_data } as the table shows them (TableView.botView): the bot's seat,
// the die shown, and every seat's entry with "si" and "currentTokenPosition".
export function botMove(view) {
  const pieces = view.tb_data.filter((e) => Number.isInteger(e.si))
    .map((e) => ({ seat: e.si, tokens: [...e.currentTokenPosition] }));
  return chooseBotToken(pieces, view.si, view.diceValue);
}
