// A week of results for the leaderboard, played into a server through its own recording (real
// store, SQLite or Redis): 55 accounts, then the answer the viewer gets.
import assert from 'node:assert/strict';
import { Client } from './helpers.js';

export const HOUR = 3600 * 1000;

// Results per account i (0 … 54): i % 7 wins and a distinct number of points, so no two rows tie
// on both; accounts 3 and 10 share their wins and differ in points; the viewer, signed in last,
// has no win and few points: last, outside the top 50.
function resultsOf(i) {
  return { wins: i % 7, points: 1000 - i * 13 };
}

// The viewer signs in at `viewerAt` (another process of the same world, say).
export async function fillBoard(s, clock, viewerAt = s) {
  const { store, game } = s.server;
  const board = game.features.leaderboard;
  const users = [];
  for (let i = 0; i < 55; i++) {
    const user = store.createUser({ ult: 'guest', name: `Player ${i}`, avatar: i % 8 });
    users.push(user);
    const { wins, points } = resultsOf(i);
    for (let w = 0; w < wins; w++) board.record(user.id, { won: true, points: 0 });
    board.record(user.id, { won: false, points });
    clock.advance(1000);
  }
  const viewer = await Client.open(viewerAt.socketUrl);
  await viewer.signUp();
  board.record(viewer.user._id, { won: false, points: 3 });
  return { users, viewer };
}

export const boardOf = (c) => c.ask('LEADERBOARD');

// The expected order of the scenario: wins down, then points down.
export function expectedOrder() {
  return Array.from({ length: 55 }, (_, i) => ({ i, ...resultsOf(i) }))
    .sort((x, y) => y.wins - x.wins || y.points - x.points);
}

export function checkBoard(answer, viewer) {
  const want = expectedOrder();
  assert.equal(answer.rows.length, 50, 'the top 50');
  assert.deepEqual(answer.rows.map((r) => r.un), want.slice(0, 50).map((w) => `Player ${w.i}`));
  assert.deepEqual(answer.rows.map((r) => r.rank), Array.from({ length: 50 }, (_, k) => k + 1));
  const [three, ten] = [answer.rows.find((r) => r.un === 'Player 3'), answer.rows.find((r) => r.un === 'Player 10')];
  assert.equal(three.wins, ten.wins);
  assert.ok(three.rank < ten.rank && three.points > ten.points, 'equal wins: more points first');
  // No win and 3 points: after everybody.
  assert.deepEqual(answer.me, { rank: 56, un: viewer.user.un, pp: viewer.user.pp, wins: 0, points: 3 });
  assert.ok(!answer.rows.some((r) => r.me), 'no row of the top is the viewer\'s');
}
