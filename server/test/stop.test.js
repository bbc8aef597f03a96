import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServer, Client, seatPublic, sleep } from './helpers.js';

test('a server stop keeps its running tables for the next start; a table that has not started is refunded and its player told why', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'ludo-stop-'));
  const db = join(dir, 'ludo.db');
  let s = await startServer({ db, game: { botWaitMs: 60000 } }); // c's table waits
  const a = await Client.open(s.socketUrl);
  const b = await Client.open(s.socketUrl);
  const c = await Client.open(s.socketUrl);
  let later = [];
  t.after(async () => {
    for (const x of [a, b, c, ...later]) x.close();
    await s.stop();
    rmSync(dir, { recursive: true, force: true });
  });
  await a.signUp();
  await b.signUp();
  await c.signUp();
  const start = a.user.coins;
  await seatPublic(a, b);
  await a.next('UTS'); // the game runs
  c.send('PLAY_GAME', { maxSeat: 4, boot: 10 }); // and c waits at a table that has not started
  await c.next('GTI');
  assert.equal((await s.control('users')).users.find((u) => u._id === a.user._id).coins, start - 10);

  await s.stop();
  assert.ok(!a.events.some((e) => e.en === 'RJTN'), 'the running table is not ended');
  await c.waitFor('RJTN'); // the table that had not started is
  s = await startServer({ db });
  for (const who of [a, b]) {
    const again = await Client.open(s.socketUrl);
    later.push(again);
    const sp = await again.signUp({ _id: who.user._id });
    assert.deepEqual([sp.coins, sp.tbid, sp.notice], [start - 10, a.tbid, undefined], 'still seated, nothing refunded');
  }
  for (const [who, label] of [[c, 'waiting']]) {
    const again = await Client.open(s.socketUrl);
    later.push(again);
    const sp = await again.signUp({ _id: who.user._id });
    assert.equal(sp.coins, start, `${label}: the fee is back`);
    assert.equal(sp.tbid, '');
    assert.match(sp.notice, /restarted during your game.*entry fee of 10 coins has been given back/, label);
    // Told once.
    const once = await Client.open(s.socketUrl);
    later.push(once);
    assert.equal((await once.signUp({ _id: who.user._id })).notice, undefined, `${label}: told once`);
  }
});

test('a second game request while waiting for a public table is answered and keeps the seat', async (t) => {
  const s = await startServer({ game: { botWaitMs: 60000 } });
  const a = await Client.open(s.socketUrl);
  t.after(async () => { a.close(); await s.stop(); });
  await a.signUp();
  a.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  const gti = (await a.next('GTI')).data;
  a.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  assert.match((await a.next('WC')).data.msg, /already waiting for a table/);
  await sleep(20);
  const me = (await s.control('users')).users.find((u) => u._id === a.user._id);
  assert.equal(me.tbid, gti._id, 'still seated at the table it waits at');
  assert.equal((await s.control('tables')).tables.length, 1);
});
