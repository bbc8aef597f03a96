import { test } from 'node:test';
import assert from 'node:assert/strict';
import { UnsecuredJWT } from 'jose';
import { startServer, Client } from './helpers.js';
import { SandboxIdentityProvider } from '../lib/sandbox/identity-provider.js';

const AUD = 'sandbox-web-client-id';

// The desktop stand-in's request for a Google sign-in result.
async function googleResult(s, account, aud = AUD) {
  const res = await fetch(`${s.base}/sandbox/google/token`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ account, aud }).toString(),
  });
  return { status: res.status, ...(await res.json()) };
}

function googleSignUp(c, idToken, fields = {}) {
  return c.signUp({ _id: '', ult: 'google', gid: '', oft: idToken, un: '', ...fields });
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

  const asha = await googleResult(s, 'asha@mail.example');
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
  const again = await googleSignUp(c, (await googleResult(s, 'asha@mail.example')).idToken);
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
});

test('forged, expired, wrongly addressed or missing identity tokens take no account', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  const owner = await Client.open(s.socketUrl);
  t.after(() => owner.close());
  const asha = await googleResult(s, 'asha@mail.example');
  const account = await googleSignUp(owner, asha.idToken);

  const provider = s.server.identityProvider;
  const forger = new SandboxIdentityProvider();
  const now = Math.floor(Date.now() / 1000);
  const cases = [
    ['signed with another key', await forger.issue({ email: 'asha@mail.example', audience: AUD })],
    ['expired', await provider.issue({ email: 'asha@mail.example', audience: AUD, nowS: now - 7200, lifetimeS: 3600 })],
    ['for another app', (await googleResult(s, 'asha@mail.example', 'other-app')).idToken],
    ['unsigned', new UnsecuredJWT({ sub: asha.gid }).setAudience(AUD).setIssuer(provider.issuer).setExpirationTime('1h').encode()],
    ['not a token', 'abc.def.ghi'],
    ['only the Google id', ''],
  ];
  for (const [what, oft] of cases) {
    const reply = await refusal(c, { gid: asha.gid, oft, un: 'Thief' });
    assert.equal(reply.err, 'identity', what);
    assert.match(reply.msg, /could not be verified/, what);
    assert.equal(reply._id, undefined, what);
  }
  assert.ok(owner.socket.connected, 'the owner was never disconnected');
  assert.equal(s.server.store.listUsers().length, 1, 'no account was made');
  assert.equal(s.server.store.getUser(account._id).name, account.un);
  const logged = s.logs.map((l) => l.line).join('\n');
  assert.match(logged, /ERR_JWT_EXPIRED/);
  assert.match(logged, /ERR_JWT_CLAIM_VALIDATION_FAILED \(aud\)/);
  assert.ok(!logged.includes(asha.idToken.split('.')[2]), 'no token is logged');
});

test('a guest keeps its account when it signs in with Google, only with its own account token', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  const guest = await c.signUp();

  // Someone who knows the guest's id but not its token gets a Google account of its own.
  const other = await googleSignUp(c, (await googleResult(s, 'eve@mail.example')).idToken,
    { _id: guest._id, at: 'wrong' });
  assert.notEqual(other._id, guest._id);
  assert.equal(s.server.store.getUser(guest._id).ult, 'guest');

  const linked = await googleSignUp(c, (await googleResult(s, 'asha@mail.example')).idToken,
    { _id: guest._id, un: 'Asha' });
  assert.equal(linked._id, guest._id);
  assert.equal(linked.ult, 'google');
  assert.equal(linked.coins, guest.coins);
  // The picture address stays the server's own, whatever the client names.
  const withPicture = await googleSignUp(c, (await googleResult(s, 'ben@mail.example')).idToken,
    { pp: 'http://elsewhere/x.png' });
  assert.ok(withPicture.pp.startsWith(s.base));
});

test('without the sandbox and without keys, every identity token is refused', async (t) => {
  const s = await startServer({ identity: { sandbox: false } });
  t.after(() => s.stop());
  const res = await fetch(`${s.base}/sandbox/google/token`, { method: 'POST', body: 'account=a@b.c&aud=x' });
  assert.equal(res.status, 404);
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  const token = await new SandboxIdentityProvider().issue({ email: 'a@b.c', audience: AUD });
  assert.equal((await refusal(c, { oft: token })).err, 'identity');
  assert.match(s.logs.map((l) => l.line).join('\n'), /no identity keys configured/);
});

test('a server that holds no private key checks the tokens against a published key set', async (t) => {
  const provider = await startServer();
  t.after(() => provider.stop());
  const s = await startServer({
    identity: { sandbox: false, jwksUrl: `${provider.base}/sandbox/google/certs`, issuers: [provider.server.identityProvider.issuer] },
  });
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  const asha = await googleResult(provider, 'asha@mail.example');
  const user = await googleSignUp(c, asha.idToken);
  assert.equal(s.server.store.getUser(user._id).gid, asha.gid);
  const forged = await new SandboxIdentityProvider().issue({ email: 'asha@mail.example', audience: AUD });
  assert.equal((await refusal(c, { oft: forged })).err, 'identity');
});
