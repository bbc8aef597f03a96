import { test } from 'node:test';
import assert from 'node:assert/strict';
import { findCapture, isMovable, trackCell, STAR_CELLS } from '../lib/board.js';
import { chooseBotToken } from '../lib/bot.js';

test('track cells follow the seat offsets and the star cells are every colour\'s 1 and 9', () => {
  assert.equal(trackCell(0, 1), 0);
  assert.equal(trackCell(1, 1), 13);
  assert.equal(trackCell(3, 51), (39 + 50) % 52);
  assert.equal(trackCell(2, 52), -1, 'the home column is off the shared track');
  const stars = [0, 1, 2, 3].flatMap((s) => [trackCell(s, 1), trackCell(s, 9)]).sort((a, b) => a - b);
  assert.deepEqual(stars, [...STAR_CELLS].sort((a, b) => a - b));
});

test('movable tokens: exact roll into the destination, position 0 needs a six', () => {
  const cases = [[52, 5, true], [52, 6, false], [1, 6, true], [56, 1, true], [57, 1, false], [0, 5, false], [0, 6, true]];
  for (const [pos, roll, want] of cases) assert.equal(isMovable(pos, roll), want, `pos ${pos} roll ${roll}`);
});

test('capture rule agrees with the client', () => {
  // Seat 0 moves token 0 from 10 with a 3 to its position 13 = track cell 12; seat 3 reaches that
  // cell at its own position 26, seat 2 at 39.
  const board = (others) => [{ seat: 0, tokens: [10, 1, 1, 1] }, ...others];
  const cases = [
    ['lone opponent on a plain cell', [{ seat: 3, tokens: [26, 1, 1, 1] }], { seat: 3, token: 0 }],
    ['two tokens on the cell protect each other', [{ seat: 3, tokens: [26, 26, 1, 1] }], null],
    ['tokens of two colours protect each other', [{ seat: 3, tokens: [26, 1, 1, 1] }, { seat: 2, tokens: [39, 1, 1, 1] }], null],
    ['opponent elsewhere', [{ seat: 3, tokens: [25, 1, 1, 1] }], null],
  ];
  for (const [name, others, want] of cases) assert.deepEqual(findCapture(board(others), 0, 0, 3), want, name);

  // Landing on a star (seat 0 position 9 = cell 8; seat 2 stands there at its position 35).
  assert.equal(findCapture([{ seat: 0, tokens: [5, 1, 1, 1] }, { seat: 2, tokens: [35, 1, 1, 1] }], 0, 0, 4), null);
  // A victim on its own position 1 is on its start star.
  assert.equal(findCapture([{ seat: 0, tokens: [13, 1, 1, 1] }, { seat: 1, tokens: [1, 5, 5, 5] }], 0, 0, 1), null);
  // A mover already in its home column captures nothing.
  assert.equal(findCapture([{ seat: 0, tokens: [52, 1, 1, 1] }, { seat: 1, tokens: [41, 1, 1, 1] }], 0, 0, 2), null);
  // Own colour alone on the landing cell is no capture.
  assert.equal(findCapture([{ seat: 0, tokens: [10, 13, 1, 1] }], 0, 0, 3), null);
  // Seat 2 catches seat 0 across the wrap of the track: seat 2 at 30 + 2 = cell 5 = seat 0 at 6.
  assert.deepEqual(findCapture([{ seat: 2, tokens: [30, 1, 1, 1] }, { seat: 0, tokens: [6, 1, 1, 1] }], 2, 0, 2), { seat: 0, token: 0 });
});

test('bots prefer a capture, then the most advanced token', () => {
  const capture = [{ seat: 0, tokens: [10, 40, 1, 1] }, { seat: 3, tokens: [26, 1, 1, 1] }];
  assert.equal(chooseBotToken(capture, 0, 3), 0);
  const plain = [{ seat: 0, tokens: [10, 40, 55, 1] }, { seat: 3, tokens: [2, 1, 1, 1] }];
  assert.equal(chooseBotToken(plain, 0, 3), 1, 'token at 55 cannot move 3, 40 is the most advanced');
});
