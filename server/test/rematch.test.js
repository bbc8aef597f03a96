import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client, privatePair, sleep, winNow } from './helpers.js';

async function finishedPair(t, game = {}) {
  const s = await startServer({ game });
  t.after(() => s.stop());
  const pair = await privatePair(s);
  t.after(() => { pair.a.close(); pair.b.close(); });
  await winNow(s, pair.a, [pair.b], pair.tbid);
  return { s, ...pair };
}

const again = (c, tbid, more = {}) => c.send('PLAYAGAIN', { tbid, ...more });

test('at a private table both tap "Play again": a new room, the same seats, fees taken, a second game', async (t) => {
  const { s, a, b, tbid, code } = await finishedPair(t);
  again(a, tbid);
  const waitA = (await a.next('PLAYAGAIN')).data;
  assert.equal(waitA.status, 'waiting');
  assert.deepEqual(waitA.players.map((p) => [p.si, p.state]), [[0, 'ready'], [2, 'asked']]);
  assert.equal(waitA.players[1].un, b.user.un, 'the card can name whom it waits for');
  assert.ok(waitA.Timer > 25 && waitA.Timer <= 30, String(waitA.Timer));
  assert.deepEqual((await b.next('PLAYAGAIN')).data.players, waitA.players, 'the other is asked too');

  again(b, tbid);
  for (const c of [a, b]) assert.deepEqual((await c.next('PLAYAGAIN')).data, { tbid, status: 'started' });
  const [ga, gb] = [(await a.next('GTI')).data, (await b.next('GTI')).data];
  assert.equal(ga._id, gb._id);
  assert.notEqual(ga._id, tbid);
  assert.match(ga.code, /^[A-Z0-9]{5}$/);
  assert.notEqual(ga.code, code);
  assert.deepEqual([ga.gameType, ga.si, gb.si, ga.maxSeat, ga.entryFee], ['private', 0, 2, 2, 10]);
  assert.equal(ga.adminID, a.user._id, 'the creator of the first room keeps it');
  assert.equal(ga.tableStatus, 'running', 'everybody is seated: no invite panel');
  // The fee of the new table: the winner had 1010, the other 990.
  assert.equal((await a.next('UC')).data.coins, 1000);
  assert.equal((await b.next('UC')).data.coins, 980);
  a.tbid = ga._id;
  b.tbid = gb._id;
  assert.equal((await a.next('UTS')).data.si, 0);
  const wd = await winNow(s, a, [b], ga._id);
  assert.equal(wd.tbid, ga._id, 'the second game is played to its result');
});

test('a decline, a drop or a seat taken elsewhere ends the wait; the others learn who and why', async (t) => {
  const cases = [
    ['declines', (b, tbid) => again(b, tbid, { yes: false }), 'declined', /does not want to play again/],
    ['drops', (b) => b.close(), 'left', /has left/],
    ['sits down elsewhere', (b) => b.send('PLAY_GAME', { maxSeat: 2, boot: 10 }), 'left', /has left/],
  ];
  for (const [what, act, reason, msg] of cases) {
    const { a, b, tbid } = await finishedPair(t);
    again(a, tbid);
    await a.next('PLAYAGAIN');
    act(b, tbid);
    const end = (await a.next('PLAYAGAIN')).data;
    assert.deepEqual([end.status, end.reason, end.si], ['ended', reason, b.seat], what);
    assert.match(end.msg, msg, what);
    assert.ok(end.msg.includes(b.user.un), what);
    again(a, tbid);
    assert.equal((await a.next('PLAYAGAIN')).data.reason, 'gone', `${what}: nothing is left to play again`);
  }
});

test('the wait runs out 30 s (here 0.6 s) after the first tap, and an offer nobody takes lapses too', async (t) => {
  const { a, b, tbid } = await finishedPair(t, { playAgainWaitMs: 600 });
  await sleep(300);
  again(a, tbid); // the wait starts again from here
  await a.next('PLAYAGAIN');
  await sleep(400);
  assert.equal(a.names().filter((n) => n === 'PLAYAGAIN').length, 1, 'still waiting 0.7 s after the end');
  const end = (await a.next('PLAYAGAIN')).data;
  assert.deepEqual([end.status, end.reason], ['ended', 'timeout']);
  assert.equal((await b.next('PLAYAGAIN', { pred: (d) => d.status === 'ended' })).data.reason, 'timeout');

  const other = await finishedPair(t, { playAgainWaitMs: 100 });
  const lapsed = (await other.a.next('PLAYAGAIN', { timeout: 1000 })).data;
  assert.deepEqual([lapsed.status, lapsed.reason], ['ended', 'timeout']);
});

test('a player short of the fee is refused with the buy-coins answer; the other waits, and both play once it is paid', async (t) => {
  const { s, a, b, tbid } = await finishedPair(t);
  await s.control('user', { uid: b.user._id, coins: 5 });
  again(a, tbid);
  await a.next('PLAYAGAIN');
  again(b, tbid);
  assert.match((await b.next('ERROR')).data.msg, /enough coins/);
  const refused = (await b.next('PLAYAGAIN', { pred: (d) => d.status === 'refused' })).data;
  assert.deepEqual([refused.reason, refused.players.map((p) => p.state)], ['coins', ['ready', 'coins']]);
  const seen = (await a.next('PLAYAGAIN', { pred: (d) => d.players?.[1].state === 'coins' })).data;
  assert.equal(seen.status, 'waiting', 'the other keeps waiting');
  assert.equal((await s.control('users')).users.find((u) => u._id === b.user._id).coins, 5, 'nothing was taken');

  await s.control('user', { uid: b.user._id, coins: 500 });
  again(b, tbid);
  await b.next('PLAYAGAIN', { pred: (d) => d.status === 'started' });
  await b.next('GTI');
  assert.equal((await b.next('UC')).data.coins, 490);
});

test('at a public table "Play again" asks at once for a table of the same seats, fee, kind and speed', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  await c.signUp();
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10, quick: true });
  const first = (await c.next('GTI')).data;
  c.seat = first.si;
  await c.next('UTS');
  await winNow(s, c, [], first._id);

  again(c, 'not-this-table');
  assert.equal((await c.next('PLAYAGAIN')).data.reason, 'gone');
  again(c, first._id);
  const gti = (await c.next('GTI')).data;
  assert.notEqual(gti._id, first._id);
  assert.deepEqual([gti.gameType, gti.maxSeat, gti.entryFee, gti.quick], ['normal', 2, 10, true]);
  assert.equal((await c.next('TAD')).data.winScore, '100');
  assert.equal((await c.next('UC')).data.coins, 1000, 'the fee is taken as for any table (1010 after the win)');
  assert.equal(c.names().filter((n) => n === 'PLAYAGAIN').length, 1, 'a public table has no waiting');
});

test('a group smaller than its table (one left the game) sits at a new room that waits for the rest', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const cs = await Promise.all([0, 1, 2, 3].map(() => Client.open(s.socketUrl)));
  t.after(() => cs.forEach((c) => c.close()));
  for (const c of cs) await c.signUp();
  const [admin, p1, gone, p3] = cs;
  admin.send('CPT', { bv: 10, code: 'GRP4A', maxSeat: 4, uid: admin.user._id });
  const tbid = (await admin.next('GTI')).data._id;
  for (const c of [p1, gone, p3]) {
    c.send('JFPT', { code: 'GRP4A', uid: c.user._id });
    c.seat = (await c.next('GTI')).data.si;
  }
  admin.seat = 0;
  for (const c of cs) await c.next('UTS');
  gone.send('LT', { uid: gone.user._id });
  await admin.next('LT');
  await winNow(s, admin, [p1, p3], tbid);

  for (const c of [p3, admin, p1]) again(c, tbid);
  const gtis = [];
  for (const c of [admin, p1, p3]) {
    await c.next('PLAYAGAIN', { pred: (d) => d.status === 'started' });
    gtis.push((await c.next('GTI')).data);
  }
  assert.deepEqual(gtis.map((g) => g.si), [0, 1, 2], 'seated in the order of their seats');
  assert.deepEqual([gtis[0].maxSeat, gtis[0].tableStatus, gtis[0].adminID], [4, '', admin.user._id],
    'the table waits; its creator sees the invite panel');
  gone.send('JFPT', { code: gtis[0].code, uid: gone.user._id });
  assert.equal((await gone.next('GTI')).data.si, 3);
  assert.equal((await admin.next('TAD')).data.players.filter((p) => p.si !== undefined).length, 4);
});
