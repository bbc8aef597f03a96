import { test } from 'node:test';
import assert from 'node:assert/strict';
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
  assert.deepEqual(again, guest, 'the same account comes back');

  // An id that this server never gave out, or one of another login type, is a new account.
  const stranger = await c.signUp({ _id: 'ffffffffffffffffffffffff', ult: 'guest' });
  assert.notEqual(stranger._id, guest._id);
  const wrongType = await c.signUp({ _id: guest._id, ult: 'google', gid: '' });
  assert.notEqual(wrongType._id, guest._id);
});

test('Google sign-in links a guest account and finds it again by the Google id', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  const guest = await c.signUp();
  const linked = await c.signUp({ _id: guest._id, ult: 'google', gid: 'g-123', un: 'Asha', ue: 'a@b.c' });
  assert.equal(linked._id, guest._id);
  assert.equal(linked.ult, 'google');
  assert.equal(linked.un, 'Asha');
  // A fresh install knows only the Google account.
  const fresh = await c.signUp({ _id: '', ult: 'google', gid: 'g-123' });
  assert.equal(fresh._id, guest._id);
  // The picture address stays the server's own, whatever the client names.
  const withPicture = await c.signUp({ _id: '', ult: 'google', gid: 'g-456', un: 'Ben', pp: 'http://elsewhere/x.png' });
  assert.ok(withPicture.pp.startsWith(s.base));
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
