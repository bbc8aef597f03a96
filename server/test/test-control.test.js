import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client } from './helpers.js';

test('maintenance, configuration keys and raw events through the test-control API', async (t) => {
  const s = await startServer();
  const c = await Client.open(s.socketUrl);
  t.after(async () => { c.close(); await s.stop(); });
  const user = await c.signUp();

  await s.control('maintenance', { flag: true });
  assert.deepEqual((await c.next('MAINTENANCE')).data, { flag: true });
  assert.equal((await (await fetch(`${s.base}/ludo/getGameConfig`)).json()).MAINTENANCE_MODE, true);
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  assert.deepEqual((await c.next('MAINTENANCE')).data, { flag: true }, 'no new games during maintenance');
  await s.control('config', { MAINTENANCE_MODE: false, PLAYSTORE_AV: '1.1', game: { startCoins: 50 } });
  assert.deepEqual((await c.next('MAINTENANCE')).data, { flag: false });
  assert.equal((await (await fetch(`${s.base}/ludo/getGameConfig`)).json()).PLAYSTORE_AV, '1.1');
  await assert.rejects(s.control('config', { NOT_A_KEY: 1 }), /unknown configuration key/);
  const other = await Client.open(s.socketUrl);
  t.after(() => other.close());
  assert.equal((await other.signUp()).coins, 50, 'new accounts follow the changed start coins');

  await s.control('send', { uid: user._id, en: 'ERROR', data: { why: 'test' } });
  assert.deepEqual((await c.next('ERROR')).data, { why: 'test' });

  const timing = await s.control('timing', { botDelayMs: 7, turnTime: 2 });
  assert.deepEqual([timing.botDelayMs, timing.turnTimeMs], [7, 2000]);
  await s.control('user', { uid: user._id, coins: 123, lowPower: 9 });
  const row = (await s.control('users')).users.find((u) => u._id === user._id);
  assert.deepEqual([row.coins, row.lowPower, row.connected, row.tbid], [123, 9, true, '']);

  const kicked = new Promise((resolve) => c.socket.once('disconnect', resolve));
  await s.control('disconnect', { uid: user._id, mode: 'kick' });
  assert.equal(await kicked, 'io server disconnect');
  await assert.rejects(s.control('send', { uid: user._id, en: 'HB' }), /no open socket/);
});
