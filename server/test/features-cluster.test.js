// Stats, the leaderboard, the daily reward, quick tables and play again with several processes
// sharing one Redis.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, testClock, winNow } from './helpers.js';
import { redisSkip as skip, world, signedIn, inRedis } from './world.js';
import { boardOf, checkBoard, fillBoard } from './board-scenario.js';

test('the leaderboard gives the same answers with Redis, from either process, as on one process with SQLite', { skip }, async (t) => {
  const clockLocal = testClock();
  const local = await startServer({ clock: clockLocal });
  t.after(() => local.stop());
  const clockShared = testClock();
  const { one, two } = await world(t, {}, { clock: clockShared });

  const here = await fillBoard(local, clockLocal);
  const there = await fillBoard(one, clockShared, two); // recorded by one, asked from two
  t.after(() => { here.viewer.close(); there.viewer.close(); });
  const answers = [await boardOf(here.viewer), await boardOf(there.viewer)];
  checkBoard(answers[0], here.viewer);
  checkBoard(answers[1], there.viewer);
  // The same but for the addresses of the pictures and the viewers' own names.
  const plain = (a) => ({
    ...a,
    rows: a.rows.map((r) => ({ ...r, pp: r.pp.replace(/^https?:\/\/[^/]+/, '') })),
    me: { rank: a.me.rank, wins: a.me.wins, points: a.me.points },
  });
  assert.deepEqual(plain(answers[1]), plain(answers[0]));
});

test('two claims of the daily reward at once on two processes pay once', { skip }, async (t) => {
  const clock = testClock();
  const { redis, one, two } = await world(t, {}, { clock });
  const c = await signedIn(one.socketUrl);
  t.after(() => c.close());
  const uid = c.user._id;
  await two.server.store.load(uid);
  const g = one.server.settings.game;
  const claims = await Promise.all([one, two].map((s) => s.server.game.features.daily.backend.claim(uid, clock(), g)));
  assert.deepEqual(claims.map((r) => Boolean(r.paid)).sort(), [false, true]);
  assert.equal(Number(await inRedis(redis, (r) => r.hGet(`ludo:user:${uid}`, 'coins'))), 1050);

  assert.equal((await c.ask('CLAIMDAILY')).status, 'refused', 'the connection\'s process sees the claim too');
  clock.advance(20 * 3600 * 1000);
  const next = await c.ask('CLAIMDAILY');
  assert.deepEqual([next.status, next.claimed, next.coins], ['credited', 2, 1125]);
});

test('a quick private room across processes: stats of both, then both play again at a new table', { skip }, async (t) => {
  const { one, two } = await world(t);
  const a = await signedIn(one.socketUrl);
  const b = await signedIn(two.socketUrl);
  t.after(() => { a.close(); b.close(); });
  a.send('CPT', { bv: 10, code: 'CLQ01', maxSeat: 2, uid: a.user._id, quick: true });
  const ga = (await a.next('GTI')).data;
  b.send('JFPT', { code: 'CLQ01', uid: b.user._id });
  const gb = (await b.next('GTI')).data;
  assert.deepEqual([ga.quick, gb.quick, gb.winScore], [true, true, '100']);
  [a.seat, b.seat] = [ga.si, gb.si];
  await a.next('UTS');
  await b.next('UTS');
  await winNow(one, a, [b], ga._id);
  assert.deepEqual(await b.ask('STATS'), { games: 1, wins: 0, second: 1, coinsWon: 0, streak: 0, bestStreak: 0 });
  assert.deepEqual(await a.ask('STATS'), { games: 1, wins: 1, second: 0, coinsWon: 20, streak: 1, bestStreak: 1 });

  b.send('PLAYAGAIN', { tbid: ga._id }); // from process two, to the group on process one
  assert.equal((await a.next('PLAYAGAIN')).data.players[1].state, 'ready');
  a.send('PLAYAGAIN', { tbid: ga._id });
  for (const c of [a, b]) await c.next('PLAYAGAIN', { pred: (d) => d.status === 'started' });
  const [na, nb] = [(await a.next('GTI')).data, (await b.next('GTI')).data];
  assert.equal(na._id, nb._id);
  assert.deepEqual([nb.si, nb.quick], [gb.si, true]);
  assert.equal((await b.next('UC')).data.coins, 980, 'the fee is taken from the shared account');
  await a.next('UTS');
  await b.next('UTS');
  await winNow(one, a, [b], na._id);
  assert.equal((await b.ask('STATS')).games, 2);
});

test('quick public tables are matched apart across processes', { skip }, async (t) => {
  const { one, two } = await world(t, { botWaitMs: 10000 });
  const q1 = await signedIn(one.socketUrl);
  const n2 = await signedIn(two.socketUrl);
  const q2 = await signedIn(two.socketUrl);
  t.after(() => { q1.close(); n2.close(); q2.close(); });
  q1.send('PLAY_GAME', { maxSeat: 2, boot: 10, quick: true });
  const g1 = (await q1.next('GTI')).data;
  n2.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  const gn = (await n2.next('GTI')).data;
  q2.send('PLAY_GAME', { maxSeat: 2, boot: 10, quick: true });
  const g2 = (await q2.next('GTI')).data;
  assert.equal(g2._id, g1._id);
  assert.notEqual(gn._id, g1._id);
  assert.equal((await q2.next('TAD')).data.winScore, '100');
});
