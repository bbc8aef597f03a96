// The shared rule cases (tests/rules/rule_cases.json) played on the server's own table code. The
// client's rules library runs the same file, so the two stay the same game.
import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { findCapture, movableTokens } from '../lib/board.js';
import { chooseBotToken } from '../lib/bot.js';
import { Table } from '../lib/table.js';

const cases = JSON.parse(readFileSync(new URL('../../tests/rules/rule_cases.json', import.meta.url)));

const TURN_MS = 1_000_000;
const GAME = {
  winScore: 200, captureBonus: 20, homeBonus: 10, maxMissedTurns: 4, turnTimeMs: TURN_MS,
  botDelayMs: 0, moveStepMs: 0, moveSettleMs: 0, captureDelayMs: 0, passDelayMs: 0,
  prizeShares: { 2: [2], 4: [3, 1] }, botNames: ['Bot'],
};

// The keys both suites compare, per event.
const KEYS = {
  UTS: ['si'], RC: ['si', 'diceValue'], MUK: ['si', 'kukari', 'diceValue', 'score'],
  KUK: ['si', 'kukari', 'score'], TUT: ['si', 'timeOutCount'], LT: ['si', 'LFMM'],
};

function pick(en, data) {
  if (en === 'WD') return { en, players: data.players.map(({ si, rank, score }) => ({ si, rank, score })) };
  const out = { en };
  for (const k of KEYS[en]) if (data[k] !== undefined) out[k] = data[k];
  return out;
}

function playCase(c) {
  const events = [];
  const queued = [];
  const hub = {
    settings: { game: { ...GAME, ...(c.winScore ? { winScore: c.winScore } : {}) } },
    store: { getUser: () => ({ coins: 0, powers: { evenPower: 0, oddPower: 0, highPower: 0, lowPower: 0 } }), addCoins() {} },
    dice: { take: () => queued.shift() }, // the case's rolls, as the test dice queue gives them
    log: { info() {}, warn() {}, error(line) { throw new Error(line); } },
    ppUrl: () => '',
    avatars: { pick: () => 0 },
    send: (uid, en, data) => { if (en === 'WD' && !events.some((e) => e.en === 'WD')) events.push(pick(en, data)); },
    soon: (fn) => setTimeout(fn, 0),
    payPrizes() {},
    onUserLeft() {},
    onFinished() {},
    isConnected: () => true,
  };
  const table = new Table(hub, { id: 't', kind: 'private', maxSeat: c.maxSeat, fee: 0 });
  table.broadcast = (en, dataFor) => {
    if (KEYS[en]) events.push(pick(en, typeof dataFor === 'function' ? dataFor('observer') : dataFor));
  };
  for (const [si, tokens] of Object.entries(c.tokens)) {
    const seat = table.addSeat(Number(si), { uid: `u${si}`, name: `P${si}` });
    seat.tokens = [...tokens];
    seat.captures = c.captures?.[si] ?? 0;
  }
  table.status = 'running';
  // The case's rolls in order: the table takes each when it draws it (at the roll, or at the start
  // of a turn after two sixes).
  queued.push(...c.steps.filter((step) => step.roll !== undefined).map((step) => step.roll));
  table.startTurn(c.first ?? table.activeSeats()[0].si);
  for (const step of c.steps) {
    const si = table.turn?.seat;
    if (step.roll !== undefined) {
      assert.equal(table.roll(si, 'normal'), step.refused ?? null, `${c.name}: roll ${step.roll}`);
    } else if (step.move !== undefined) {
      assert.equal(table.move(si, step.move), step.refused ?? null, `${c.name}: move ${step.move}`);
    } else if (step.timeout) {
      mock.timers.tick(TURN_MS);
    } else if (step.leave !== undefined) {
      table.removeSeat(step.leave, 'left');
    }
    mock.timers.tick(1); // the waits after a roll that passes and after a move
  }
  const tokens = Object.fromEntries([...table.seats.values()].filter((s) => !s.left).map((s) => [String(s.si), s.tokens]));
  return { events, tokens, turn: table.turn ? table.turn.seat : -1 };
}

test('shared rule cases: movable tokens', () => {
  for (const m of cases.movable) assert.deepEqual(movableTokens(m.tokens, m.roll), m.want, JSON.stringify(m));
});

test('shared rule cases: captures', () => {
  for (const k of cases.captures) {
    assert.deepEqual(findCapture(k.pieces, k.seat, k.token, k.roll), k.want, k.name);
  }
});

test('shared rule cases: the normal computer player is the server\'s bot', () => {
  for (const k of cases.normalPlayer) assert.equal(chooseBotToken(k.pieces, k.seat, k.roll), k.want, k.name);
});

test('shared rule cases: turns, played on the server\'s table', (t) => {
  mock.timers.enable({ apis: ['setTimeout', 'Date'] });
  t.after(() => mock.timers.reset());
  for (const c of cases.games) {
    const got = playCase(c);
    assert.deepEqual(got.events, c.events, c.name);
    if (c.tokens_after) assert.deepEqual(got.tokens, c.tokens_after, `${c.name}: tokens`);
    if (c.turn_after !== undefined) assert.equal(got.turn, c.turn_after, `${c.name}: turn`);
  }
});
