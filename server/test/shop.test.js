import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client } from './helpers.js';
import { signReceipt, verifyReceipt } from '../lib/receipt.js';

const KEY = 'sandbox-store-signing-key';

async function shopper(t, opts) {
  const s = await startServer(opts);
  const c = await Client.open(s.socketUrl);
  t.after(async () => { c.close(); await s.stop(); });
  await c.signUp();
  return { s, c };
}

// Every request is answered in order, so a "GETBOOT" reply proves nothing else came back before it.
async function settle(c) {
  const from = c.events.length;
  c.send('GETBOOT', {});
  await c.waitFor('GETBOOT', { from });
  return c.events.slice(from).map((e) => e.en);
}

test('power shop: the pack list, a purchase, and "ERROR" without the coins', async (t) => {
  const { s, c } = await shopper(t);
  c.send('INAPPPOWERLIST', { _id: c.user._id });
  const packs = (await c.next('INAPPPOWERLIST')).data;
  assert.ok(Array.isArray(packs) && packs.length === 3);
  for (const p of packs) assert.deepEqual(Object.keys(p), ['_id', 'packId', 'evenPower', 'oddPower', 'highPower', 'lowPower', 'coins']);

  c.send('PURCHASEPOWER', { packid: 'pack_medium', uid: c.user._id });
  assert.equal((await c.next('UC')).data.coins, 1000 - 450);
  assert.deepEqual((await c.next('POWERSTABLE')).data, { evenPower: 7, oddPower: 7, highPower: 7, lowPower: 7 });

  c.send('PURCHASEPOWER', { packid: 'pack_large', uid: c.user._id });
  await c.next('ERROR');
  const user = (await s.control('users')).users[0];
  assert.deepEqual([user.coins, user.evenPower], [550, 7], 'a refused purchase changes nothing');
});

test('advert credits pay the configured amount, at most the hourly number of times', async (t) => {
  // 8 rewarded adverts an hour at 4 adverts a credit: two credits an hour.
  const { c } = await shopper(t, { shop: { rewardedAdsPerHour: 8 } });
  c.send('COINSUPDATE', { type: 'ads', coins: 999999 });
  assert.equal((await c.next('UC')).data.coins, 6000, 'the amount is the server\'s, not the client\'s');
  c.send('COINSUPDATE', { type: 'ads' });
  assert.equal((await c.next('UC')).data.coins, 11000);
  c.send('COINSUPDATE', { type: 'ads' });
  assert.deepEqual(await settle(c), ['GETBOOT'], 'the third credit within the hour is refused');
});

test('store credits need a genuine receipt for the coin product, and a receipt pays once', async (t) => {
  const { s, c } = await shopper(t);
  const good = signReceipt(KEY, 'ludo_coinpack_1', 'order-0001');
  assert.equal(good.split('.').length, 3);
  const refused = [
    undefined,
    'ludo_coinpack_1.order-0002.' + '0'.repeat(64),
    signReceipt('another-key', 'ludo_coinpack_1', 'order-0003'),
    signReceipt(KEY, 'other_product', 'order-0004'),
    `${good}x`,
    42,
  ];
  for (const receipt of refused) c.send('COINSUPDATE', { type: 'iap', receipt });
  assert.deepEqual(await settle(c), ['GETBOOT']);
  c.send('COINSUPDATE', { type: 'iap', receipt: good });
  assert.equal((await c.next('UC')).data.coins, 16000);
  c.send('COINSUPDATE', { type: 'iap', receipt: good });
  assert.deepEqual(await settle(c), ['GETBOOT'], 'a replayed receipt pays nothing');
  assert.equal((await s.control('users')).users[0].coins, 16000);
  assert.equal(s.logs.filter((l) => /receipt/.test(l.line)).length, refused.length + 1);
});

test('receipt check', () => {
  const r = signReceipt('k', 'p1', 'abc_1');
  assert.deepEqual(verifyReceipt('k', r), { productId: 'p1', purchaseId: 'abc_1' });
  assert.equal(verifyReceipt('k', r.toUpperCase()), null);
  assert.equal(verifyReceipt('k', 'p.1.abc.' + r.split('.')[2]), null);
});
