import { test } from 'node:test';
import assert from 'node:assert/strict';
import Database from 'better-sqlite3';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServer, Client, sleep } from './helpers.js';

test('guest sign-up, sign-in with the stored id, and the lobby "IC"', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());

  const guest = await c.signUp({ _id: '', ult: 'guest', isKill: false, tb_id: '' });
  assert.match(guest._id, /^[0-9a-f]{24}$/);
  assert.equal(guest.ult, 'guest');
  assert.equal(guest.tbid, '');
  assert.equal(guest.coins, 1000);
  assert.match(guest.un, /^Guest\d{5}$/);
  await c.next('IC');

  const again = await c.signUp({ _id: guest._id, ult: 'guest' });
  const { at, ...account } = guest;
  assert.deepEqual(again, account, 'the same account comes back, without a new token');
  assert.ok(at);

  // An id that this server never gave out is a new account.
  const stranger = await c.signUp({ _id: 'ffffffffffffffffffffffff', ult: 'guest' });
  assert.notEqual(stranger._id, guest._id);
});

test('heartbeats go only to signed-up sockets; a second sign-in of the same user takes over', async (t) => {
  const s = await startServer({ game: { heartbeatMs: 15 } });
  t.after(() => s.stop());
  const quiet = await Client.open(s.socketUrl);
  const first = await Client.open(s.socketUrl);
  t.after(() => { quiet.close(); first.close(); });
  await sleep(60);
  assert.equal(quiet.events.length, 0, 'no "HB" before "SP"');
  const user = await first.signUp();
  await first.next('HB');

  const second = await Client.open(s.socketUrl);
  t.after(() => second.close());
  const closed = new Promise((resolve) => first.socket.once('disconnect', resolve));
  await second.signUp({ _id: user._id, ult: 'guest' });
  assert.equal(await closed, 'io server disconnect');
  await second.next('HB');
});

test('a known account signs in only with its own account token', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const owner = await Client.open(s.socketUrl);
  t.after(() => owner.close());
  const guest = await owner.signUp();
  // 32 random bytes, base64url: far more than 128 bits, and never stored as such.
  assert.match(guest.at, /^[A-Za-z0-9_-]{43}$/);
  const row = s.server.store.db.prepare('SELECT token_hash FROM users WHERE id = ?').get(guest._id);
  assert.notEqual(row.token_hash, guest.at);
  assert.ok(!JSON.stringify(s.server.store.db.prepare('SELECT * FROM users').all()).includes(guest.at));

  const thief = await Client.open(s.socketUrl);
  t.after(() => thief.close());
  for (const at of [undefined, '', 'x'.repeat(43), guest.at.slice(0, -1)]) {
    const from = thief.events.length;
    thief.send('SP', { _id: guest._id, ult: 'guest', ...(at === undefined ? {} : { at }) });
    const reply = await thief.waitFor('SP', { from });
    assert.equal(reply.data.err, 'token', `token ${JSON.stringify(at)}`);
    assert.match(reply.data.msg, /refused/);
    assert.equal(reply.data._id, undefined, 'a refusal names no account');
  }
  // The refused socket signed nobody in, and the owner stayed connected.
  thief.send('MP', {});
  await sleep(50);
  assert.ok(!thief.names().includes('MP'));
  assert.ok(owner.socket.connected);
  assert.ok(s.logs.some((l) => l.line.includes('account token missing or wrong')));
  assert.ok(!s.logs.some((l) => l.line.includes(guest.at)), 'the token is never logged');

  const back = await thief.signUp({ _id: guest._id, ult: 'guest', at: guest.at });
  assert.equal(back._id, guest._id);
});

test('an account made before account tokens gets one at its next sign-in', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'ludo-old-db-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const file = join(dir, 'ludo.db');
  const old = new Database(file);
  old.exec(`CREATE TABLE users (id TEXT PRIMARY KEY, ult TEXT NOT NULL, gid TEXT, name TEXT NOT NULL,
    avatar INTEGER NOT NULL, coins INTEGER NOT NULL, even_power INTEGER NOT NULL, odd_power INTEGER NOT NULL,
    high_power INTEGER NOT NULL, low_power INTEGER NOT NULL, created_at INTEGER NOT NULL)`);
  old.prepare("INSERT INTO users VALUES ('0123456789abcdef01234567', 'guest', NULL, 'Guest12345', 1, 777, 0, 0, 0, 0, 1)").run();
  old.close();

  const s = await startServer({ db: file });
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  const first = await c.signUp({ _id: '0123456789abcdef01234567', ult: 'guest', at: '' });
  assert.equal(first.coins, 777);
  assert.ok(first.at, 'the old account is given a token');
  // From now on the id alone is refused.
  c.send('SP', { _id: first._id, ult: 'guest' });
  assert.equal((await c.next('SP', { pred: (d) => d.err })).data.err, 'token');
  assert.equal((await c.signUp({ _id: first._id, ult: 'guest', at: first.at })).coins, 777);
});
