import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client, accountTokens } from './helpers.js';
import { generateKeyPairSync } from 'node:crypto';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { signPayload } from '../lib/sandbox/sign.js';

async function shopper(t, opts) {
  const s = await startServer(opts);
  const c = await Client.open(s.socketUrl);
  t.after(async () => { c.close(); await s.stop(); });
  await c.signUp();
  return { s, c };
}

async function another(t, s) {
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  await c.signUp();
  return c;
}

// The sandbox services, asked as the client asks them: a form post on the configuration port.
async function post(s, path, fields) {
  const res = await fetch(`${s.base}${path}`, { method: 'POST', body: new URLSearchParams(fields) });
  return { status: res.status, body: await res.json() };
}

async function buy(s, account, productId = 'ludo_coinpack_1') {
  const { status, body } = await post(s, '/sandbox/store/purchase', { productId, account });
  assert.equal(status, 200);
  return body;
}

async function rewardTokens(s, account, n, unit = 'sandbox-rewarded-addCoins') {
  const out = [];
  for (let i = 0; i < n; i++) out.push((await post(s, '/sandbox/ads/reward', { unit, account })).body.token);
  return out;
}

// Sends a credit request and returns its "COINSUPDATE" answer and whether a "UC" came before it.
async function credit(c, data) {
  const from = c.events.length;
  c.send('COINSUPDATE', data);
  const ans = await c.waitFor('COINSUPDATE', { from });
  return { ...ans.data, uc: c.events.slice(from, ans.index).some((e) => e.en === 'UC') };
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


test('a store purchase is credited once by its id and every sending is answered', async (t) => {
  const { s, c } = await shopper(t);
  const bought = await buy(s, c.user._id);
  assert.match(bought.purchaseId, /^SBX-[0-9a-f]{24}$/);
  const data = { type: 'iap', receipt: bought.receipt, purchaseId: bought.purchaseId };
  assert.deepEqual(await credit(c, data),
    { type: 'iap', status: 'credited', purchaseId: bought.purchaseId, coins: 16000, uc: true });
  // Sent again (the answer was lost in a drop): acknowledged again, paid nothing more.
  assert.deepEqual(await credit(c, data),
    { type: 'iap', status: 'credited', purchaseId: bought.purchaseId, coins: 16000, uc: false });
  assert.equal((await s.control('users')).users[0].coins, 16000);
});

test('receipts that are not the store\'s genuine receipt for this user credit nothing and say why', async (t) => {
  const { s, c } = await shopper(t);
  const other = await another(t, s);
  const genuine = await buy(s, c.user._id);
  const [body, sig] = genuine.receipt.split('.');
  const payload = JSON.parse(Buffer.from(body, 'base64url').toString());
  const retitled = Buffer.from(JSON.stringify({ ...payload, purchaseId: 'SBX-other' })).toString('base64url');
  const stranger = generateKeyPairSync('ed25519').privateKey;
  // Genuine receipts the sandbox store would never hand out: no account, one purchase id twice.
  const storeKey = s.server.sandboxStore.keys.privateKey;
  const unbound = signPayload(storeKey, { ...payload, purchaseId: 'SBX-unbound', account: '' });
  const theirs = signPayload(storeKey, { ...payload, purchaseId: 'SBX-twice', account: other.user._id });
  assert.equal((await credit(other, { type: 'iap', receipt: theirs })).status, 'credited');
  const cases = [
    ['missing', undefined, 'forged'],
    ['not a text', 42, 'forged'],
    ['the old format', `ludo_coinpack_1.order-1.${'0'.repeat(64)}`, 'forged'],
    ['signed by another key', signPayload(stranger, payload), 'forged'],
    ['payload changed after signing', `${retitled}.${sig}`, 'forged'],
    ['signature of another receipt', `${body}.${unbound.split('.')[1]}`, 'forged'],
    ['another product', s.server.sandboxStore.purchase('other_product', c.user._id).receipt, 'product'],
    ['bought by another user', (await buy(s, other.user._id)).receipt, 'account'],
    ['naming no account', unbound, 'account'],
    ['already credited to another user', signPayload(storeKey, { ...payload, purchaseId: 'SBX-twice' }), 'used'],
  ];
  for (const [what, receipt, reason] of cases) {
    const ans = await credit(c, { type: 'iap', receipt, purchaseId: 'P-1' });
    assert.equal(ans.status, 'refused', what);
    assert.equal(ans.reason, reason, what);
    assert.ok(ans.msg.length > 0 && !ans.uc, what);
  }
  assert.equal((await credit(c, { type: 'iap', receipt: undefined, purchaseId: 'P-9' })).purchaseId, 'P-9',
    'a refusal names the purchase the client sent');
  assert.equal((await s.control('users')).users.find((u) => u._id === c.user._id).coins, 1000);
});

test('advert credits need the required number of fresh reward tokens of this user', async (t) => {
  const { s, c } = await shopper(t);
  const other = await another(t, s);
  const tokens = await rewardTokens(s, c.user._id, 4);
  const theirs = await rewardTokens(s, other.user._id, 1);
  const wrongUnit = await rewardTokens(s, c.user._id, 1, 'sandbox-interstitial-gameComplete');
  const refusals = [
    ['no tokens', undefined, []],
    ['too few', tokens.slice(0, 3), []],
    ['another user\'s', [...tokens.slice(0, 3), theirs[0]], [3]],
    ['another unit\'s', [wrongUnit[0], ...tokens.slice(1)], [0]],
    ['one twice', [tokens[0], tokens[1], tokens[2], tokens[0]], [3]],
    ['forged', [...tokens.slice(0, 3), signPayload(generateKeyPairSync('ed25519').privateKey, { kind: 'reward', unit: 'sandbox-rewarded-addCoins', account: c.user._id, rewardId: 'RWD-x' })], [3]],
  ];
  for (const [what, sent, bad] of refusals) {
    const ans = await credit(c, { type: 'ads', tokens: sent });
    assert.deepEqual([ans.status, ans.reason, ans.bad, ans.uc], ['refused', 'tokens', bad, false], what);
  }
  const paid = await credit(c, { type: 'ads', tokens, coins: 999999 });
  assert.deepEqual([paid.status, paid.coins, paid.uc], ['credited', 6000, true], 'the amount is the server\'s');
  const again = await credit(c, { type: 'ads', tokens });
  assert.deepEqual([again.status, again.reason, again.bad], ['refused', 'used', [0, 1, 2, 3]]);
});

test('the hourly allowance refuses an advert credit without using up its tokens', async (t) => {
  // 8 rewarded adverts an hour at 4 adverts a credit: two credits an hour.
  const { s, c } = await shopper(t, { shop: { rewardedAdsPerHour: 8 } });
  for (const coins of [6000, 11000]) {
    assert.equal((await credit(c, { type: 'ads', tokens: await rewardTokens(s, c.user._id, 4) })).coins, coins);
  }
  const kept = await rewardTokens(s, c.user._id, 4);
  const over = await credit(c, { type: 'ads', tokens: kept });
  assert.deepEqual([over.status, over.reason, over.uc], ['refused', 'allowance', false]);
  await s.control('config', { shop: { rewardedAdsPerHour: 12 } });
  assert.equal((await credit(c, { type: 'ads', tokens: kept })).coins, 16000, 'the kept tokens pay later');
});

test('the game holds only public keys; the sandbox keys survive a restart', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'ludo-shop-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const db = join(dir, 'ludo.db');
  let s = await startServer({ db });
  assert.deepEqual([s.server.game.trust.store.type, s.server.game.trust.ads.type], ['public', 'public']);
  assert.equal(statSync(join(dir, 'sandbox-keys', 'store.pem')).mode & 0o777, 0o600);
  let c = await Client.open(s.socketUrl);
  const user = await c.signUp();
  const bought = await buy(s, user._id);
  c.close();
  await s.stop();

  s = await startServer({ db });
  const kept = (await post(s, '/sandbox/store/purchases', { account: user._id, at: accountTokens.get(user._id) })).body.purchases;
  assert.deepEqual(kept, [bought], 'an unfinished purchase survives the restart');
  t.after(() => s.stop());
  c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  await c.signUp({ _id: user._id });
  assert.equal((await credit(c, { type: 'iap', receipt: bought.receipt })).status, 'credited');
});

test('the sandbox store hands over every purchase not finished yet, until it is finished, to its buyer only', async (t) => {
  const { s, c } = await shopper(t);
  const other = await another(t, s);
  const mine = { account: c.user._id, at: accountTokens.get(c.user._id) };
  const unfinished = async (fields) => (await post(s, '/sandbox/store/purchases', fields)).body.purchases;
  const one = await buy(s, c.user._id);
  const two = await buy(s, c.user._id);
  await buy(s, other.user._id);
  assert.deepEqual(await unfinished(mine), [one, two]);
  // Naming the account is not enough: listing or finishing its purchases takes its token.
  const strangers = [
    ['no token', { account: c.user._id }],
    ['a wrong token', { account: c.user._id, at: 'x'.repeat(43) }],
    ['another account\'s token', { account: c.user._id, at: accountTokens.get(other.user._id) }],
  ];
  for (const [what, fields] of strangers) {
    for (const route of ['purchases', 'finish']) {
      const res = await post(s, `/sandbox/store/${route}`, { ...fields, purchaseId: one.purchaseId });
      assert.equal(res.status, 403, `${route} with ${what}`);
      assert.equal(res.body.purchases, undefined, `${route} with ${what}`);
    }
  }
  assert.deepEqual(await unfinished(mine), [one, two], 'a refused finish finishes nothing');
  assert.equal((await post(s, '/sandbox/store/purchases', { account: '', at: mine.at })).status, 400);
  await post(s, '/sandbox/store/finish', { ...mine, purchaseId: one.purchaseId });
  assert.deepEqual(await unfinished(mine), [two]);
});

test('the sandbox store sells only the coin product', async (t) => {
  const { s } = await shopper(t);
  assert.equal((await post(s, '/sandbox/store/purchase', { productId: 'free_coins', account: 'u' })).status, 404);
  assert.equal((await post(s, '/sandbox/store/purchase', { productId: 'ludo_coinpack_1', account: '' })).status, 400,
    'every receipt names the account it is for');
  assert.equal((await fetch(`${s.base}/sandbox/store/purchase`)).status, 405);
  assert.equal((await post(s, '/sandbox/ads/reward', { unit: 'sandbox-rewarded-addCoins', account: '' })).status, 400);
});
