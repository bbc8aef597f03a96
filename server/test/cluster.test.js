// Two server instances sharing one Redis: one game world across processes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Client, accountTokens, nonceOf, googleResult } from './helpers.js';
import { redisSkip as skip, world, signedIn, pairAcross, inRedis } from './world.js';

test('a private room made on one process is joined from the other; the table is played and rejoined across them', { skip }, async (t) => {
  const { one, two } = await world(t);
  const a = await signedIn(one.socketUrl);
  const b = await signedIn(two.socketUrl);
  t.after(() => { a.close(); b.close(); });

  a.send('CPT', { bv: 10, code: 'CLU01', maxSeat: 2, uid: a.user._id });
  const gtiA = await a.next('GTI');
  // The code is unique across processes: a third user on process 2 cannot take it.
  const c = await signedIn(two.socketUrl);
  t.after(() => c.close());
  c.send('CPT', { bv: 10, code: 'clu01', maxSeat: 2, uid: c.user._id });
  assert.match((await c.next('WC')).data.msg, /already in use/);

  b.send('JFPT', { code: 'clu01', uid: b.user._id });
  const gtiB = await b.next('GTI');
  assert.equal(gtiB.data._id, gtiA.data._id, 'both sit at the one table');
  assert.equal((await a.next('JT')).data.si, gtiB.data.si);
  const utsA = await a.next('UTS');
  const utsB = await b.next('UTS');
  assert.deepEqual(utsB.data, utsA.data, 'both see the same board');
  // The fee was taken from the joiner's shared account by the table's process.
  assert.equal((await b.waitFor('UC')).data.coins, 990);

  // A few turns: each roll reaches both players, whichever process holds their connection.
  a.tbid = gtiA.data._id;
  b.tbid = gtiB.data._id;
  a.autoplay(gtiA.data.si);
  b.autoplay(gtiB.data.si);
  const rolls = (cl) => cl.events.filter((e) => e.en === 'RC').length;
  const deadline = Date.now() + 5000;
  while (rolls(b) < 6 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
  assert.ok(rolls(b) >= 6, `rolls seen on process 2: ${rolls(b)}`);

  // The second player drops and signs in again on process 1, the table's own process.
  b.close();
  const b2 = await Client.open(one.socketUrl);
  t.after(() => b2.close());
  b2.send('SP', { _id: b.user._id, ult: 'guest', at: accountTokens.get(b.user._id) });
  const sp = await b2.next('SP');
  assert.equal(sp.data.tbid, gtiA.data._id);
  b2.send('RJT', { fromPlay: false });
  const rj = await b2.next('RJT_GTI');
  assert.deepEqual([rj.data._id, rj.data.uid, rj.data.si], [gtiA.data._id, b.user._id, gtiB.data.si]);

  // And a drop again, this time signing in on process 2: the snapshot comes from the owner.
  b2.close();
  const b3 = await Client.open(two.socketUrl);
  t.after(() => b3.close());
  b3.send('SP', { _id: b.user._id, ult: 'guest', at: accountTokens.get(b.user._id) });
  assert.equal((await b3.next('SP')).data.tbid, gtiA.data._id);
  b3.send('RJT', { fromPlay: false });
  assert.equal((await b3.next('RJT_GTI')).data.si, gtiB.data.si);
});

test('a public table gathers players of both processes; when its process stops, the other plays it on and pays it once', { skip }, async (t) => {
  const { redis, one, two } = await world(t, { botWaitMs: 10000 });
  const a = await signedIn(one.socketUrl);
  const b = await signedIn(two.socketUrl);
  t.after(() => { a.close(); b.close(); });

  a.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  const gtiA = await a.next('GTI');
  b.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  const gtiB = await b.next('GTI');
  assert.equal(gtiB.data._id, gtiA.data._id, 'one table for both');
  await b.next('UTS');
  assert.equal((await b.waitFor('UC')).data.coins, 990);

  // The table's process stops: it stores the table and gives up its lease; the living process
  // takes the table over and starts the stored turn again.
  const from = b.events.length;
  await one.stop();
  const resumed = await b.waitFor('UTS', { from, timeout: 5000 });
  assert.ok(!b.names(from).includes('RJTN'), 'no player is sent to the lobby');
  assert.equal(two.server.game.tables.get(gtiA.data._id)?.status, 'running', 'the table lives on process 2');
  // The player whose connection closed with the stop signs in on the living process and rejoins.
  const again = await signedIn(two.socketUrl, { _id: a.user._id });
  t.after(() => again.close());
  assert.deepEqual([again.user.coins, again.user.tbid], [990, gtiA.data._id], 'no fee refunded, still seated');
  again.send('RJT', { fromPlay: false });
  const rj = await again.next('RJT_GTI');
  assert.deepEqual([rj.data.si, rj.data.turn], [gtiA.data.si, resumed.data.si]);

  // Its end pays once, from the process that took it over.
  const table = two.server.game.tables.get(gtiA.data._id);
  table.finish(gtiB.data.si);
  await b.waitFor('WD', { from });
  await two.server.cluster.redis.ping();
  const [coinsA, coinsB, kept] = await inRedis(redis, (r) => Promise.all([r.hGet(`ludo:user:${a.user._id}`, 'coins'),
    r.hGet(`ludo:user:${b.user._id}`, 'coins'), r.exists(`ludo:table:${gtiA.data._id}`)]));
  assert.deepEqual([Number(coinsA), Number(coinsB), kept], [990, 1010, 0]);
});

test('an account made on one process signs in on the other with its coins and token; a wrong token is refused', { skip }, async (t) => {
  const { one, two } = await world(t);
  const a = await signedIn(one.socketUrl);
  await one.control('user', { uid: a.user._id, coins: 321 });
  a.close();
  const b = await signedIn(two.socketUrl, { _id: a.user._id });
  t.after(() => b.close());
  assert.deepEqual([b.user._id, b.user.coins], [a.user._id, 321]);
  const c = await Client.open(two.socketUrl);
  t.after(() => c.close());
  c.send('SP', { _id: a.user._id, ult: 'guest', at: 'not-the-token' });
  assert.equal((await c.next('SP')).data.err, 'token');
  // The sandbox store on the other process knows the account's token too (from Redis).
  const list = (at) => fetch(`${two.base}/sandbox/store/purchases`, { method: 'POST', body: new URLSearchParams({ account: a.user._id, at }) });
  assert.equal((await list(accountTokens.get(a.user._id))).status, 200);
  assert.equal((await list('not-the-token')).status, 403);
});

test('first Google sign-ins of one account on both processes at once make one account; a token is used once on all', { skip }, async (t) => {
  const { redis, one, two } = await world(t);
  const fields = { _id: '', ult: 'google', gid: '', un: '' };
  for (let round = 0; round < 3; round++) {
    const account = `race${round}@mail.example`;
    const a = await Client.open(one.socketUrl);
    const b = await Client.open(two.socketUrl);
    t.after(() => { a.close(); b.close(); });
    const tokenOne = await googleResult(one, account, { nonce: await nonceOf(a) });
    const tokenTwo = await googleResult(two, account, { nonce: await nonceOf(b) });
    // The later sign-in of the one account disconnects the earlier one, maybe before its "IC".
    const answer = async (c, oft) => {
      c.send('SP', { ...fields, oft });
      return (await c.next('SP')).data;
    };
    const [ua, ub] = await Promise.all([answer(a, tokenOne.idToken), answer(b, tokenTwo.idToken)]);
    assert.equal(ub._id, ua._id, `${account}: one account on both processes`);
    assert.equal(ua.ult, 'google');
  }
  const accounts = await inRedis(redis, (r) => r.zCard('ludo:users'));
  assert.equal(accounts, 3, 'three accounts in the shared store, not six');

  // A token used on one process is remembered in Redis: the other refuses it.
  const a = await Client.open(one.socketUrl);
  t.after(() => a.close());
  const used = await googleResult(one, 'once@mail.example', { nonce: await nonceOf(a) });
  await a.signUp({ ...fields, oft: used.idToken });
  // Shown there with the nonce it was made for (as a thief who had both would): refused all the same.
  const { nonce } = JSON.parse(Buffer.from(used.idToken.split('.')[1], 'base64url'));
  await assert.rejects(two.server.identity.verify(used.idToken, { nonce }), /used before/);
});

test('a process that stalls past its lease: the other takes its tables over, and the stalled one, waking, changes nothing', { skip }, async (t) => {
  const { redis, one, two } = await world(t, { botWaitMs: 10000 });
  const { a, b } = await pairAcross(t, one, two);
  assert.equal((await b.waitFor('UC')).data.coins, 990);
  const tbid = a.tbid;
  const stale = one.server.game.tables.get(tbid);
  const seatA = stale.seatOf(a.user._id).si;

  // Process 1 stops renewing its lease (as if its event loop hung) and the lease runs out.
  const stalled = one.server.cluster;
  clearInterval(stalled.leaseTimer);
  stalled.leaseUntil = 0;
  await stalled.redis.ping(); // a renewal already sent lands first
  await inRedis(redis, (r) => r.del(`ludo:alive:${stalled.pid}`));
  const from = b.events.length;
  const resumed = await b.waitFor('UTS', { from, timeout: 5000 });
  assert.ok(!b.names(from).includes('RJTN'));
  const taken = two.server.game.tables.get(tbid);
  assert.equal(taken?.keptVersion, 2, 'process 2 owns the table at the next version');

  // Before it learns of the takeover, the stalled process writes its table and ends it with a
  // win of its own player: neither the state nor any coin changes.
  const record = () => inRedis(redis, (r) => Promise.all([r.hGetAll(`ludo:table:${tbid}`),
    r.hGet(`ludo:user:${a.user._id}`, 'coins'), r.hGet(`ludo:user:${b.user._id}`, 'coins')]));
  const before = await record();
  one.server.game.keepTable(stale, { now: true });
  stale.finish(seatA);
  await stalled.redis.ping();
  assert.deepEqual(await record(), before, 'the stalled process changed nothing');
  assert.deepEqual([before[0].owner, Number(before[1]), Number(before[2])], [two.server.cluster.pid, 990, 990]);
  assert.ok(one.logs.some((l) => /ended after another process took it over or settled this one/.test(l.line)));
  // When it runs again it learns it was settled, and keeps nothing of the tables.
  await stalled.renew();
  assert.equal(one.server.game.tables.size, 0);
  assert.ok(one.logs.some((l) => /missed its lease and was settled by another/.test(l.line)));

  // The game goes on on process 2, for both players, and pays once.
  assert.equal(resumed.data.si, taken.turn.seat);
  const a2 = await signedIn(two.socketUrl, { _id: a.user._id });
  t.after(() => a2.close());
  assert.equal(a2.user.tbid, tbid);
  taken.finish(taken.seatOf(b.user._id).si);
  assert.equal((await a2.next('WD')).data.tbid, tbid);
  await two.server.cluster.redis.ping();
  const after = await record();
  assert.deepEqual([after[0], Number(after[1]), Number(after[2])], [{}, 990, 1010]);
});

test('players of both processes asking at once for one fee level fill whole tables; a seat left before the start is offered again', { skip }, async (t) => {
  const { one, two } = await world(t, { botWaitMs: 60000 });
  const players = [];
  for (let i = 0; i < 16; i++) players.push(await signedIn(i % 2 ? two.socketUrl : one.socketUrl));
  t.after(() => players.forEach((p) => p.close()));
  for (const p of players) p.send('PLAY_GAME', { maxSeat: 4, boot: 10 });
  const tables = new Map();
  for (const p of players) {
    const gti = await p.next('GTI');
    tables.set(gti.data._id, (tables.get(gti.data._id) ?? 0) + 1);
  }
  assert.deepEqual([...tables.values()], [4, 4, 4, 4], 'four full tables');
  // Full of people, each starts long before computer players would be seated (60 s).
  for (const p of players) await p.next('UTS', { timeout: 5000 });

  // Two players of process 1 wait at a table; one leaves; three of process 2 fill it.
  const [a, c] = [await signedIn(one.socketUrl), await signedIn(one.socketUrl)];
  const rest = [await signedIn(two.socketUrl), await signedIn(two.socketUrl), await signedIn(two.socketUrl)];
  t.after(() => [a, c, ...rest].forEach((p) => p.close()));
  a.send('PLAY_GAME', { maxSeat: 4, boot: 10 });
  const table = (await a.next('GTI')).data._id;
  c.send('PLAY_GAME', { maxSeat: 4, boot: 10 });
  assert.equal((await c.next('GTI')).data._id, table);
  a.send('LT', {});
  assert.equal((await a.next('UC')).data.coins, 1000, 'the fee back');
  for (const p of rest) {
    p.send('PLAY_GAME', { maxSeat: 4, boot: 10 });
    assert.equal((await p.next('GTI')).data._id, table, 'the freed seat is taken');
  }
  await c.next('UTS', { timeout: 5000 });
});

test('a table that ends pays its prize in the shared store and holds no fee any more', { skip }, async (t) => {
  const { redis, one, two } = await world(t, { botWaitMs: 10000 });
  const { a, b } = await pairAcross(t, one, two);
  const table = one.server.game.userTable.get(a.user._id);
  table.finish(table.seatOf(b.user._id).si);
  const wd = await b.next('WD');
  assert.equal((await b.waitFor('UC', { from: wd.index })).data.coins, 1010, 'the winner on the other process is paid');
  await one.server.cluster.redis.ping();
  const [coinsA, coinsB, held] = await inRedis(redis, (r) => Promise.all([r.hGet(`ludo:user:${a.user._id}`, 'coins'),
    r.hGet(`ludo:user:${b.user._id}`, 'coins'), r.hLen(`ludo:held:${one.server.cluster.pid}`)]));
  assert.deepEqual([Number(coinsA), Number(coinsB), held], [990, 1010, 0]);
});
