import { test } from 'node:test';
import assert from 'node:assert/strict';
import { UnsecuredJWT } from 'jose';
import { startServer, Client, realShopKeys, nonceOf, googleResult } from './helpers.js';
import { SandboxIdentityProvider } from '../lib/sandbox/identity-provider.js';

const AUD = 'sandbox-web-client-id';

function googleSignUp(c, idToken, fields = {}) {
  return c.signUp({ _id: '', ult: 'google', gid: '', oft: idToken, un: '', ...fields });
}

// A Google sign-in as the client makes it: a nonce of the connection, a token made for it.
async function tokenFor(s, c, account) {
  return (await googleResult(s, account, { nonce: await nonceOf(c) })).idToken;
}

async function refusal(c, fields) {
  const from = c.events.length;
  c.send('SP', { _id: '', ult: 'google', ...fields });
  return (await c.waitFor('SP', { from })).data;
}

test('a Google sign-in is proven by the identity token, and its Google id comes from the token', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());

  const asha = await googleResult(s, 'asha@mail.example', { nonce: await nonceOf(c) });
  assert.equal(asha.status, 200);
  assert.equal(asha.ue, 'asha@mail.example');
  assert.match(asha.gid, /^\d{21}$/);
  const ben = await googleResult(s, 'ben@mail.example');

  // A request naming Ben's Google id with Asha's token is Asha.
  const first = await googleSignUp(c, asha.idToken, { gid: ben.gid, un: 'Asha' });
  assert.equal(first.ult, 'google');
  assert.equal(first.un, 'Asha');
  assert.ok(first.at);
  const row = s.server.store.getUser(first._id);
  assert.equal(row.gid, asha.gid);

  // Another device with a fresh token of the same account finds it again, with a new account token.
  const again = await googleSignUp(c, await tokenFor(s, c, 'asha@mail.example'));
  assert.equal(again._id, first._id);
  assert.notEqual(again.at, first.at);
  // The sign-in again after a drop carries no identity token: the account token does it.
  const relogin = await c.signUp({ _id: first._id, ult: 'google', gid: asha.gid, oft: '', at: again.at });
  assert.equal(relogin._id, first._id);
  assert.equal((await refusal(c, { _id: first._id, gid: asha.gid, oft: '', at: first.at })).err, 'identity',
    'the older token stopped working');

  // The public keys are published; the private key is not.
  const certs = await (await fetch(`${s.base}/sandbox/google/certs`)).json();
  assert.equal(certs.keys.length, 1);
  assert.equal(certs.keys[0].alg, 'EdDSA');
  assert.equal(certs.keys[0].d, undefined);
  assert.equal((await googleResult(s, 'not-a-mail')).status, 400);
  assert.equal((await googleResult(s, 'asha@mail.example', { nonce: 'not a nonce' })).status, 400);
});

test('forged, expired, wrongly addressed or missing identity tokens take no account', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  const owner = await Client.open(s.socketUrl);
  t.after(() => owner.close());
  const asha = await googleResult(s, 'asha@mail.example', { nonce: await nonceOf(owner) });
  const account = await googleSignUp(owner, asha.idToken);

  const provider = s.server.identityProvider;
  const forger = new SandboxIdentityProvider();
  const now = Math.floor(Date.now() / 1000);
  const email = 'asha@mail.example';
  // Each case asks for a nonce first, as the client does; `token(nonce)` is what it then sends.
  const cases = [
    ['signed with another key', (nonce) => forger.issue({ email, audience: AUD, nonce }), 'ERR_JWS_SIGNATURE'],
    ['expired', (nonce) => provider.issue({ email, audience: AUD, nonce, nowS: now - 7200, lifetimeS: 3600 }), 'ERR_JWT_EXPIRED'],
    ['older than five minutes', (nonce) => provider.issue({ email, audience: AUD, nonce, nowS: now - 400 }), 'ERR_JWT_EXPIRED'],
    ['for another app', async (nonce) => (await googleResult(s, email, { aud: 'other-app', nonce })).idToken, '(aud)'],
    ['made for no sign-in', () => provider.issue({ email, audience: AUD }), 'another sign-in'],
    ['made for the sign-in of another connection', async () => (await googleResult(s, email, { nonce: await nonceOf(owner) })).idToken, 'another sign-in'],
    ['used before', () => asha.idToken, 'used before'],
    ['unsigned', (nonce) => new UnsecuredJWT({ sub: asha.gid, nonce }).setAudience(AUD).setIssuer(provider.issuer).setIssuedAt().setExpirationTime('1h').encode(), 'ERR_JOSE_ALG_NOT_ALLOWED'],
    ['not a token', () => 'abc.def.ghi', 'ERR_JWS_INVALID'],
    ['only the Google id', () => '', 'Google sign-in without proof'],
  ];
  for (const [what, token, logged] of cases) {
    const from = s.logs.length;
    const reply = await refusal(c, { gid: asha.gid, oft: await token(await nonceOf(c)), un: 'Thief' });
    assert.equal(reply.err, 'identity', what);
    assert.match(reply.msg, /could not be verified/, what);
    assert.equal(reply._id, undefined, what);
    assert.ok(s.logs.slice(from).some((l) => l.line.includes(logged)), `${what}: logged ${logged}`);
  }
  // A token made for this connection's sign-in is refused when its nonce was not asked for again:
  // each nonce proves one sign-in.
  const nonce = await nonceOf(c);
  const once = (await googleResult(s, 'cleo@mail.example', { nonce })).idToken;
  assert.equal((await refusal(c, { oft: 'abc.def.ghi' })).err, 'identity');
  assert.equal((await refusal(c, { oft: once })).err, 'identity', 'the nonce went with the refused try');
  assert.ok(owner.socket.connected, 'the owner was never disconnected');
  assert.equal(s.server.store.listUsers().length, 1, 'no account was made');
  assert.equal(s.server.store.getUser(account._id).name, account.un);
  const logged = s.logs.map((l) => l.line).join('\n');
  assert.ok(!logged.includes(asha.idToken.split('.')[2]), 'no token is logged');
});

test('a guest keeps its account when it signs in with Google, only with its own account token', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  const guest = await c.signUp();

  // Someone who knows the guest's id but not its token gets a Google account of its own.
  const other = await googleSignUp(c, await tokenFor(s, c, 'eve@mail.example'), { _id: guest._id, at: 'wrong' });
  assert.notEqual(other._id, guest._id);
  assert.equal(s.server.store.getUser(guest._id).ult, 'guest');

  const linked = await googleSignUp(c, await tokenFor(s, c, 'asha@mail.example'), { _id: guest._id, un: 'Asha' });
  assert.equal(linked._id, guest._id);
  assert.equal(linked.ult, 'google');
  assert.equal(linked.coins, guest.coins);
  // The picture address stays the server's own, whatever the client names.
  const withPicture = await googleSignUp(c, await tokenFor(s, c, 'ben@mail.example'), { pp: 'http://elsewhere/x.png' });
  assert.ok(withPicture.pp.startsWith(s.base));
});

test('a server that holds no private key checks the tokens against a published key set', async (t) => {
  const provider = await startServer();
  t.after(() => provider.stop());
  const s = await startServer({
    sandbox: false,
    shop: realShopKeys(),
    identity: { sandbox: false, jwksUrl: `${provider.base}/sandbox/google/certs`, issuers: [provider.server.identityProvider.issuer] },
  });
  t.after(() => s.stop());
  assert.equal(s.server.identityProvider, null, 'no sandbox provider runs here');
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  const asha = await googleResult(provider, 'asha@mail.example', { nonce: await nonceOf(c) });
  const user = await googleSignUp(c, asha.idToken);
  assert.equal(s.server.store.getUser(user._id).gid, asha.gid);
  const forged = await new SandboxIdentityProvider().issue({ email: 'asha@mail.example', audience: AUD, nonce: await nonceOf(c) });
  assert.equal((await refusal(c, { oft: forged })).err, 'identity');
});
