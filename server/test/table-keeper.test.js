// How often a table is written: each turn start as it comes, but one table at most once every
// KEEP_GAP_MS; a turn start that comes sooner is written when the gap is over, with the table as it
// is then, and a stop writes whatever waits at once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { KEEP_GAP_MS, KeeperBase } from '../lib/table-keeper.js';
import { sleep } from './helpers.js';

class Recorder extends KeeperBase {
  constructor() {
    super({ seal: null, log: null });
    this.writes = [];
  }

  write(tables) {
    this.writes.push({ at: Date.now(), turns: tables.map((t) => `${t.id}:${t.kept.turn.seat}`) });
  }
}

function table(id) {
  return {
    id, kind: 'normal', maxSeat: 2, fee: 10, code: '', adminId: '', diceLess: false, quick: false, winScore: 200,
    status: 'running', lastDice: 1, lastDiceN: -1, leaveOrder: [], sequence: null, sequenceIndex: -1,
    seats: new Map([[0, { si: 0, tokens: [1, 1, 1, 1] }], [2, { si: 2, tokens: [1, 1, 1, 1] }]]),
    turn: { seat: 0, sixes: 0 }, fair: null,
  };
}

test('turn starts closer together than the gap: the first is written at once, the latest once the gap is over, a stop writes what waits', async () => {
  const k = new Recorder();
  const a = table('a');
  const b = table('b');
  const start = Date.now();
  k.keep(a);
  k.keep(b);
  await sleep(5);
  assert.deepEqual(k.writes.map((w) => w.turns), [['a:0', 'b:0']], 'both written in one go after the loop turn');

  // Four more turn starts of a within the gap: only the last is written, when the gap is over.
  for (const seat of [2, 0, 2, 0]) {
    a.turn = { seat, sixes: 0 };
    k.keep(a);
    await sleep(10);
  }
  assert.equal(k.writes.length, 1, 'nothing more within the gap');
  await sleep(KEEP_GAP_MS);
  assert.deepEqual(k.writes.map((w) => w.turns), [['a:0', 'b:0'], ['a:0']]);
  assert.ok(k.writes[1].at - start >= KEEP_GAP_MS - 5, `written ${k.writes[1].at - start} ms after the first`);
  // The turn as it was last: seat 0 (the fourth turn start); a turn start after it shows.
  a.turn = { seat: 2, sixes: 0 };
  k.keep(a);
  await sleep(5);
  assert.equal(k.writes.length, 2, 'the next waits for the gap again');

  // A stop: what waits is written now; a finished table is not written at all.
  b.turn = { seat: 2, sixes: 0 };
  k.keep(b);
  b.status = 'finished';
  k.flush();
  assert.deepEqual(k.writes.at(-1).turns, ['a:2']);
  await sleep(KEEP_GAP_MS + 20);
  assert.equal(k.writes.length, 3, 'nothing is left to write after the stop');
});
