import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client, privatePair } from './helpers.js';

async function settle(c) {
  const from = c.events.length;
  c.send('GETBOOT', {});
  await c.waitFor('GETBOOT', { from });
  return c.events.slice(from).map((e) => e.en);
}

const warnings = (s) => s.logs.filter((l) => l.level === 'warn').length;

test('bad requests are answered with nothing, logged once each, and change no state', async (t) => {
  const s = await startServer();
  const { a, b, tbid } = await privatePair(s);
  const stranger = await Client.open(s.socketUrl);
  t.after(async () => { a.close(); b.close(); stranger.close(); await s.stop(); });

  const before = JSON.stringify((await s.control('tables')).tables);
  const warned = warnings(s);
  const fromA = [
    () => a.raw({ en: 'RC', data: {} }),
    () => a.raw(),
    () => a.raw('not json {'),
    () => a.raw('[1,2]'),
    () => a.raw(JSON.stringify({ data: {} })),
    () => a.raw(JSON.stringify({ en: 'RC', data: 'x' })),
    () => a.send('NOPE', {}),
    () => a.send('RC', { si: '0', tbid, rollType: 'normal' }),
    () => a.send('RC', { si: 0, tbid, rollType: 'superRoll' }),
    () => a.send('RC', { si: 0, tbid: 'another-table', rollType: 'normal' }),
    () => a.send('RC', { si: 9, tbid, rollType: 'normal' }),
    () => a.send('MUK', { wk: false, diceValue: 3, kukari: 0 }),
    () => a.send('MUK', { wk: false, diceValue: 3, kukari: 4 }),
    () => a.send('MUK', { wk: 'no', diceValue: 3, kukari: 0 }),
    () => a.send('PURCHASEPOWER', { uid: a.user._id }),
    () => a.send('PLAY_GAME', { maxSeat: 2, boot: 11 }),
    () => a.send('PLAY_GAME', { maxSeat: 3, boot: 10 }),
    () => a.send('CPT', { bv: 'ten', code: 'ZZZZZ', maxSeat: 2, uid: a.user._id }),
    () => a.send('RJT', { _id: a.user._id, gameType: 'private' }),
    () => a.send('COINSUPDATE', { type: 'gift' }),
  ];
  const fromB = [
    () => b.send('RC', { si: 2, tbid, rollType: 'normal' }), // out of turn
    () => b.send('RC', { si: 0, tbid, rollType: 'normal' }), // another player's seat
    () => b.send('MUK', { wk: false, diceValue: 1, kukari: 0 }),
  ];
  for (const bad of [...fromA, ...fromB]) bad();
  stranger.send('GETBOOT', {});
  stranger.send('PLAY_GAME', { maxSeat: 2, boot: 10 });

  assert.deepEqual(await settle(a), ['GETBOOT']);
  assert.deepEqual(await settle(b), ['GETBOOT']);
  assert.equal(stranger.events.length, 0, 'a socket that has not signed up gets no answer');
  assert.equal(JSON.stringify((await s.control('tables')).tables), before);
  assert.equal(warnings(s) - warned, fromA.length + fromB.length + 2);
});

test('illegal moves are refused and the roll stays; nobody acts for another user', async (t) => {
  const s = await startServer();
  const { a, b, tbid } = await privatePair(s);
  t.after(async () => { a.close(); b.close(); await s.stop(); });
  await s.control('tokens', { tbid, si: 0, positions: [56, 10, 57, 57] });
  await s.control('dice', { values: [2], tbid });
  a.send('RC', { si: 0, tbid, rollType: 'normal' });
  await a.next('RC');
  a.send('RC', { si: 0, tbid, rollType: 'normal' }); // a second roll
  a.send('MUK', { wk: false, diceValue: 2, kukari: 0 }); // 56 + 2 overshoots the destination
  a.send('MUK', { wk: false, diceValue: 2, kukari: 2 }); // already home
  assert.deepEqual(await settle(a), ['GETBOOT']);
  const table = (await s.control('tables')).tables[0];
  assert.deepEqual([table.turn.stage, table.seats[0].tokens], ['move', [56, 10, 57, 57]]);
  a.send('MUK', { wk: false, diceValue: 2, kukari: 1, kill: [] });
  assert.equal((await b.next('MUK')).data.kukari, 1);

  // Spending and leaving always act for the socket's own user, whatever id the payload names.
  a.send('PURCHASEPOWER', { packid: 'pack_small', uid: b.user._id });
  assert.equal((await a.next('UC')).data.coins, 990 - 200);
  const users = (await s.control('users')).users;
  assert.equal(users.find((u) => u._id === b.user._id).coins, 990);
  a.send('LT', { uid: b.user._id });
  assert.deepEqual((await b.next('LT')).data, { si: 0 });
  assert.equal((await b.next('WD')).data.players[0].ui._id, b.user._id);
});
