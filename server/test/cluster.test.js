// Two server instances sharing one Redis: one game world across processes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client, accountTokens } from './helpers.js';
import { redisAvailable, startRedis } from './redis-server.js';

const skip = redisAvailable() ? false : 'redis-server is not installed (scripts/setup installs it)';

async function world(t, game = {}) {
  const redis = await startRedis();
  const one = await startServer({ redis: redis.url, game });
  const two = await startServer({ redis: redis.url, game });
  t.after(async () => {
    await one.stop().catch(() => {});
    await two.stop().catch(() => {});
    await redis.stop();
  });
  return { redis, one, two };
}


async function signedIn(url, fields) {
  const c = await Client.open(url);
  await c.signUp(fields);
  return c;
}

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

test('a public table gathers players of both processes; when its process stops, the fees come back in the shared store', { skip }, async (t) => {
  const { one, two } = await world(t, { botWaitMs: 10000 });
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

  // The table's process stops: both players are sent to the lobby with their fees back.
  await one.stop();
  const back = await b.next('RJTN');
  assert.equal((await b.waitFor('UC', { from: back.index })).data.coins, 1000);
  const again = await signedIn(two.socketUrl, { _id: a.user._id });
  t.after(() => again.close());
  assert.deepEqual([again.user.coins, again.user.tbid], [1000, ''], 'the refund is in the shared store');

  // The stopped process no longer gathers players: the next table opens on the living one.
  again.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  assert.equal((await again.next('GTI')).data.entryFee, 10);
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
});
