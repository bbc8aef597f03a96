// One user on both processes spending at once: the balance in Redis decides, never a copy.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Client, accountTokens } from './helpers.js';
import { redisSkip as skip, world, signedIn, inRedis } from './world.js';
import { userKey } from '../lib/redis-store.js';
import { POWER_KEYS } from '../lib/store.js';

const ROUNDS = 40;

// What one connection got for its request: the purchase, a refusal, or nothing (disconnected by
// the other connection's sign-in first).
function outcome(c, wanted) {
  return new Promise((resolve) => {
    const done = (what) => {
      clearTimeout(timer);
      resolve(what);
    };
    const timer = setTimeout(() => done('nothing'), 3000);
    c.socket.on('res', ({ en }) => {
      if (wanted.includes(en)) done(en);
    });
    c.socket.on('disconnect', () => setTimeout(() => done('disconnected'), 100));
  });
}

test('one user signed in on both processes, buying at once for many rounds, never spends a coin twice', { skip }, async (t) => {
  const { redis, one, two } = await world(t);
  const first = await signedIn(one.socketUrl);
  const uid = first.user._id;
  const at = accountTokens.get(uid);
  first.close();
  const pack = one.server.settings.shop.packs[0];
  const read = () => inRedis(redis, (r) => r.hGetAll(userKey(uid)));
  let bought = 0;
  for (let round = 0; round < ROUNDS; round++) {
    // Coins for exactly one pack.
    await inRedis(redis, (r) => r.hSet(userKey(uid), { coins: pack.coins, ...Object.fromEntries(POWER_KEYS.map((k) => [k, 0])) }));
    const a = await Client.open(one.socketUrl);
    const b = await Client.open(two.socketUrl);
    const answers = [a, b].map((c) => outcome(c, ['POWERSTABLE', 'ERROR']));
    for (const c of [a, b]) {
      c.send('SP', { _id: uid, ult: 'guest', at });
      c.send('PURCHASEPOWER', { packid: pack._id, uid });
    }
    const got = await Promise.all(answers);
    a.close();
    b.close();
    await Promise.all([one.server.store.flush(), two.server.store.flush()]);
    const user = await read();
    const coins = Number(user.coins);
    assert.ok(coins >= 0, `round ${round}: balance ${coins} (${got.join(', ')})`);
    const packs = Number(user.evenPower) / pack.evenPower;
    assert.ok(packs === 0 || packs === 1, `round ${round}: ${packs} packs for the coins of one`);
    assert.equal(coins, pack.coins * (1 - packs), `round ${round}: coins and powers agree`);
    assert.ok(got.filter((g) => g === 'POWERSTABLE').length <= 1, `round ${round}: ${got.join(', ')}`);
    bought += packs;
  }
  assert.ok(bought > 0, 'some rounds bought their pack');
});

test('one user on both processes creating a table each at once pays one fee at most', { skip }, async (t) => {
  const { redis, one, two } = await world(t);
  const fee = one.server.settings.game.privateFees[0];
  for (let round = 0; round < ROUNDS / 2; round++) {
    const first = await signedIn(one.socketUrl);
    const uid = first.user._id;
    first.close();
    await inRedis(redis, (r) => r.hSet(userKey(uid), 'coins', fee));
    const a = await Client.open(one.socketUrl);
    const b = await Client.open(two.socketUrl);
    const answers = [a, b].map((c) => outcome(c, ['GTI', 'WC']));
    [a, b].forEach((c, i) => {
      c.send('SP', { _id: uid, ult: 'guest', at: accountTokens.get(uid) });
      c.send('CPT', { bv: fee, code: `RC${String(round).padStart(2, '0')}${i}`, maxSeat: 2, uid });
    });
    const got = await Promise.all(answers);
    a.close();
    b.close();
    await Promise.all([one.server.store.flush(), two.server.store.flush()]);
    const { coins, held } = await inRedis(redis, async (r) => ({
      coins: Number(await r.hGet(userKey(uid), 'coins')),
      held: (await Promise.all([one, two].map((s) => r.hKeys(`ludo:held:${s.server.cluster.pid}`))))
        .flat().filter((f) => f.endsWith(`:${uid}`)).length,
    }));
    assert.ok(coins >= 0, `round ${round}: balance ${coins} (${got.join(', ')})`);
    assert.equal(coins + held * fee, fee, `round ${round}: ${held} fees held for the coins of one`);
  }
});
