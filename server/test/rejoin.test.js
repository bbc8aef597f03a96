import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client, privatePair } from './helpers.js';

test('a dropped player keeps the seat, signs in again and rejoins with the full state', async (t) => {
  const s = await startServer();
  const { a, b, tbid } = await privatePair(s);
  let a2;
  t.after(async () => { a.close(); b.close(); a2?.close(); await s.stop(); });

  await s.control('tokens', { tbid, si: 2, positions: [7, 1, 1, 1] });
  await s.control('dice', { values: [4], tbid });
  a.send('RC', { si: 0, tbid, rollType: 'normal' });
  await a.next('RC');
  const dropped = new Promise((resolve) => a.socket.once('disconnect', resolve));
  await s.control('disconnect', { uid: a.user._id });
  assert.equal(await dropped, 'transport close', 'a drop the client reconnects after');
  assert.equal((await s.control('tables')).tables[0].seats[0].connected, false);

  a2 = await Client.open(s.socketUrl);
  const sp = await a2.signUp({ _id: a.user._id, ult: 'guest', type: 'signup' });
  assert.equal(sp.tbid, tbid);
  assert.equal(sp.gameType, 'private');
  a2.send('RJT', { _id: a.user._id, gameType: 'private', fromPlay: false });
  const rj = (await a2.next('RJT_GTI')).data;
  assert.equal(rj.fromPlay, false);
  assert.equal(rj.gameType, 'private');
  assert.equal(rj.tableStatus, 'running');
  assert.deepEqual([rj._id, rj.si, rj.uid, rj.maxSeat, rj.entryFee, rj.code], [tbid, 0, a.user._id, 2, 10, rj.code]);
  assert.deepEqual([rj.turn, rj.uldv, rj.tt], [0, 4, 3]);
  assert.ok(rj.Timer >= 1 && rj.Timer <= 3, `Timer ${rj.Timer}`);
  assert.deepEqual(rj.leave_players, []);
  assert.equal(rj.players[0].playerStatus, 'RD', 'rolled and not yet moved');
  assert.equal(rj.players[2].playerStatus, '');
  assert.deepEqual(rj.players[2].currentTokenPosition, [7, 1, 1, 1]);
  assert.equal(rj.players[0].evenPower, 2);
  assert.equal(rj.players[0].ui._id, a.user._id);
  assert.deepEqual(rj.players[1], {});
  assert.deepEqual(rj.firstWinner, { bonus: 0, winning: 20 });
  assert.equal(rj.adminID, a.user._id);

  // The rolled die still counts: the move is made from the new connection.
  a2.send('MUK', { wk: false, diceValue: 4, kukari: 0 });
  assert.deepEqual((await b.next('MUK')).data, { si: 0, kukari: 0, diceValue: 4, score: '4' });
  a2.send('RJT', { _id: a.user._id, gameType: 'private', fromPlay: true });
  assert.equal((await a2.next('RJT_GTI')).data.fromPlay, true);
});

test('the table goes on while a player is away: the missed turn counts and shows on rejoin', async (t) => {
  const s = await startServer({ game: { turnTimeMs: 60 } });
  const { a, b, tbid } = await privatePair(s);
  let a2;
  t.after(async () => { a.close(); b.close(); a2?.close(); await s.stop(); });
  await s.control('disconnect', { uid: a.user._id });
  assert.deepEqual((await b.next('TUT')).data, { si: 0, timeOutCount: 1 });
  await s.control('timing', { turnTimeMs: 3000 });
  await b.next('UTS', { pred: (d) => d.si === 2 });
  a2 = await Client.open(s.socketUrl);
  assert.equal((await a2.signUp({ _id: a.user._id, ult: 'guest' })).tbid, tbid);
  a2.send('RJT', { _id: a.user._id, gameType: 'private', fromPlay: false });
  const rj = (await a2.next('RJT_GTI')).data;
  assert.ok(rj.players[0].timeOutCount >= 1);
  assert.equal(rj.players[0].playerStatus, '');
});

test('a player who left is listed in "leave_players"; a drop before a public start frees the seat', async (t) => {
  const s = await startServer({ game: { botWaitMs: 1000 } });
  t.after(() => s.stop());
  const [a, b, c] = await Promise.all([0, 1, 2].map(() => Client.open(s.socketUrl)));
  t.after(() => { a.close(); b.close(); c.close(); });
  for (const x of [a, b, c]) await x.signUp();
  a.send('PLAY_GAME', { maxSeat: 4, boot: 10 });
  await a.next('GTI');
  b.send('PLAY_GAME', { maxSeat: 4, boot: 10 });
  await b.next('GTI');
  await a.next('UTS');
  b.send('LT', { uid: b.user._id });
  assert.deepEqual((await a.next('LT')).data, { si: 1 });
  a.send('RJT', { _id: a.user._id, gameType: 'normal', fromPlay: true });
  const rj = (await a.next('RJT_GTI')).data;
  assert.deepEqual(rj.leave_players, [{ si: 1 }]);
  assert.deepEqual(rj.players[1], {});
  assert.equal(rj.players.filter((p) => p.si !== undefined).length, 3);
  assert.equal((await b.signUp({ _id: b.user._id, ult: 'guest' })).tbid, '');

  c.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  await c.next('GTI');
  c.close();
  await new Promise((r) => setTimeout(r, 50));
  const { users } = await s.control('users');
  assert.equal(users.find((u) => u._id === c.user._id).coins, 1000, 'the held fee came back');
  assert.equal((await s.control('tables')).tables.filter((x) => x.maxSeat === 2).length, 0);
});
