import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client, twoPeople, winNow } from './helpers.js';

let rooms = 0;
// The two sit down at a new private room; the creator has the first turn.
async function room(a, b) {
  const code = `ST${String(++rooms).padStart(3, '0')}`;
  a.send('CPT', { bv: 10, code, maxSeat: 2, uid: a.user._id });
  const ga = (await a.next('GTI')).data;
  b.send('JFPT', { code, uid: b.user._id });
  b.seat = (await b.next('GTI')).data.si;
  a.seat = ga.si;
  await a.next('UTS');
  await b.next('UTS');
  return ga._id;
}

const stats = (c) => c.ask('STATS');

const row = (games, wins, second, coinsWon, streak, bestStreak) => ({ games, wins, second, coinsWon, streak, bestStreak });

test('stats after games won, lost and left: wins, second places, coins won and the streaks', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const { a, b } = await twoPeople(t, s.socketUrl);
  assert.deepEqual(await stats(a), row(0, 0, 0, 0, 0, 0), 'zeros before the first game');

  await winNow(s, a, [b], await room(a, b));
  await winNow(s, a, [b], await room(a, b));
  assert.deepEqual(await stats(a), row(2, 2, 0, 40, 2, 2));
  assert.deepEqual(await stats(b), row(2, 0, 2, 0, 0, 0), 'a two-seat game lost is a second place');

  // The winner of two leaves the third after its start: a game, not won, the streak gone.
  await room(a, b);
  a.send('LT', { uid: a.user._id });
  await b.next('WD');
  assert.deepEqual(await stats(a), row(3, 2, 0, 40, 0, 2));
  assert.deepEqual(await stats(b), row(3, 1, 2, 20, 1, 1), 'the one left at the table wins it');

  // A seat left before the start is no game.
  a.send('PLAY_GAME', { maxSeat: 4, boot: 10 });
  await a.next('GTI');
  a.send('LT', { uid: a.user._id });
  await a.next('UC');
  assert.equal((await stats(a)).games, 3);
});

test('removed for missed turns counts as a game lost', async (t) => {
  const s = await startServer({ game: { turnTimeMs: 30, maxMissedTurns: 2 } });
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  await c.signUp();
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  await c.next('GTI');
  await c.next('LT', { pred: (d) => d.LFMM === true, timeout: 8000 });
  assert.deepEqual(await stats(c), row(1, 0, 0, 0, 0, 0));
});

test('a game lost to a bot is a second place: the bot takes its place in the ranks', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  await c.signUp();
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  const gti = (await c.next('GTI')).data;
  c.seat = gti.si;
  await c.next('UTS');
  const tbid = gti._id;
  const bot = 2 - c.seat;
  // The person's last token cannot move on a 3 (past the end); the bot's finishes on its 1.
  await s.control('tokens', { tbid, si: c.seat, positions: [55, 57, 57, 57] });
  await s.control('tokens', { tbid, si: bot, positions: [56, 57, 57, 57] });
  await s.control('dice', { values: [3, 1], tbid });
  c.send('RC', { si: c.seat, tbid, rollType: 'normal' });
  const wd = (await c.next('WD', { timeout: 5000 })).data;
  assert.equal(wd.players[0].si, bot, 'the bot won');
  assert.deepEqual(await stats(c), row(1, 0, 1, 0, 0, 0));
  const board = await c.ask('LEADERBOARD');
  assert.equal(board.me.wins, 0, 'no win on the board either');
});
