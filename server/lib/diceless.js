// The dice-less game: instead of rolling, every turn takes the next value of a sequence drawn
// once, when the table is created, and shown to the players in advance.

// Draws the whole sequence of a table: `length` values, each drawn like a normal roll (so values
// queued by test control come first).
export function drawSequence(dice, tableId, length) {
  const values = [];
  for (let i = 0; i < length; i++) values.push(dice.roll('normal', tableId));
  return values;
}
