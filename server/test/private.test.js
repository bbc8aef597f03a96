import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client, privatePair } from './helpers.js';

test('a private table for two: "GTI" with the snapshot keys, "JT", then "TAD", "CB" and turns', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const { a, b, code, gtiA, gtiB, firstUts } = await privatePair(s);
  t.after(() => { a.close(); b.close(); });

  const ga = gtiA.data;
  assert.equal(ga.gameType, 'private');
  assert.equal(ga.code, code);
  assert.match(ga.link, new RegExp(`/ludo/join\\?code=${code}&type=private$`));
  assert.equal(ga.tableStatus, '');
  assert.equal(ga.adminID, a.user._id, 'the creator sees itself as admin');
  assert.equal(ga.entryFee, 10);
  assert.equal(ga.winScore, '200');
  assert.deepEqual(ga.players.filter((p) => p.si !== undefined).map((p) => p.si), [0]);
  assert.ok(ga.players[0].ui.un && ga.players[0].timeOutCount === 0);

  const gb = gtiB.data;
  assert.equal(gb.si, 2);
  assert.notEqual(gb.adminID, b.user._id);
  assert.deepEqual(gb.players.filter((p) => p.si !== undefined).map((p) => p.si), [0, 2]);
  assert.equal(gb.players[0].uid, 'seat0');

  const jt = a.events.find((e) => e.en === 'JT').data;
  assert.equal(jt.si, 2);
  assert.ok(Number.isInteger(jt.ap));
  assert.equal(typeof jt.pp, 'string');
  for (const c of [a, b]) {
    const names = c.names();
    assert.ok(names.indexOf('TAD') < names.indexOf('CB') && names.indexOf('CB') < names.indexOf('UTS'), names.join(','));
    assert.equal(c.events.find((e) => e.en === 'TAD').data.tableStatus, 'running');
  }
  assert.equal(firstUts.data.si, 0);
  assert.equal(a.events.find((e) => e.en === 'UC').data.coins, 990);
});

test('refusals of private tables come as "WC"', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const [a, b, c] = await Promise.all([0, 1, 2].map(() => Client.open(s.socketUrl)));
  t.after(() => { a.close(); b.close(); c.close(); });
  for (const x of [a, b, c]) await x.signUp();

  c.send('JFPT', { code: 'NOPE1', uid: c.user._id });
  assert.match((await c.next('WC')).data.msg, /Invalid room code/);

  a.send('CPT', { bv: 10, code: 'ABCDE', maxSeat: 2, uid: a.user._id });
  await a.next('GTI');
  b.send('CPT', { bv: 10, code: 'ABCDE', maxSeat: 2, uid: b.user._id });
  assert.match((await b.next('WC')).data.msg, /already in use/);

  await s.control('user', { uid: c.user._id, coins: 3 });
  c.send('JFPT', { code: 'abcde', uid: c.user._id });
  assert.match((await c.next('WC')).data.msg, /not have enough coins/);

  b.send('JFPT', { code: 'ABCDE', uid: b.user._id });
  await b.next('GTI');
  await s.control('user', { uid: c.user._id, coins: 500 });
  c.send('JFPT', { code: 'ABCDE', uid: c.user._id });
  assert.match((await c.next('WC')).data.msg, /full/);
  assert.equal((await s.control('users')).users.find((u) => u._id === c.user._id).coins, 500, 'refusals cost nothing');
});

test('a four-seat private table starts only when all four have joined', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const clients = await Promise.all([0, 1, 2, 3].map(() => Client.open(s.socketUrl)));
  t.after(() => clients.forEach((c) => c.close()));
  for (const c of clients) await c.signUp();
  const [admin, ...rest] = clients;
  admin.send('CPT', { bv: 10, code: 'FOUR4', maxSeat: 4, uid: admin.user._id });
  await admin.next('GTI');
  for (const [i, c] of rest.entries()) {
    c.send('JFPT', { code: 'FOUR4', uid: c.user._id });
    assert.equal((await c.next('GTI')).data.si, i + 1);
  }
  for (const c of clients) await c.next('TAD');
  assert.deepEqual(admin.events.filter((e) => e.en === 'JT').map((e) => e.data.si), [1, 2, 3]);
  assert.equal((await admin.next('UTS')).data.tb_data.filter((e) => e.si !== undefined).length, 4);
});

test('a private table that never fills is closed with the fees given back', async (t) => {
  const s = await startServer({ game: { privateWaitMs: 50 } });
  const c = await Client.open(s.socketUrl);
  t.after(async () => { c.close(); await s.stop(); });
  await c.signUp();
  c.send('CPT', { bv: 10, code: 'LONE1', maxSeat: 2, uid: c.user._id });
  await c.next('GTI');
  await c.next('RJTN');
  assert.equal((await c.next('UC')).data.coins, 1000);
  assert.equal((await s.control('tables')).tables.length, 0);
  c.send('JFPT', { code: 'LONE1', uid: c.user._id });
  await c.next('WC');
});
