import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client, twoPeople, seatPublic } from './helpers.js';

async function playUntilResult(c, from) {
  const wd = await c.waitFor('WD', { from, timeout: 15000 });
  const uc = await c.waitFor('UC', { from: wd.index });
  return { wd: wd.data, coins: uc.data.coins };
}

test('one person plays a two-seat public game against a bot to the result and is paid', async (t) => {
  const s = await startServer({ game: { winScore: 40 } });
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  const user = await c.signUp();

  c.send('GETBOOT', { _id: user._id });
  const boots = (await c.next('GETBOOT')).data.boot_amount;
  assert.deepEqual(boots, [{ _id: 'boot10', boot: 10, twoPlayers: 20, fourPayers: 30 }]);

  c.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  const gti = (await c.next('GTI')).data;
  assert.equal(gti.gameType, 'normal');
  assert.equal(gti.si, 0);
  assert.equal(gti.uid, user._id);
  assert.equal(gti.maxSeat, 2);
  c.tbid = gti._id;
  c.autoplay(gti.si);

  const tad = (await c.next('TAD')).data;
  const seated = tad.players.filter((p) => p.si !== undefined);
  assert.deepEqual(seated.map((p) => p.si), [0, 2], 'two seats sit opposite');
  assert.equal(tad.tableStatus, 'running');
  assert.equal(tad.players[2].ui._id, 'seat2', 'other players\' ids stay on the server');
  const first = (await c.next('UTS')).data;
  assert.equal(first.tt, 3);
  assert.deepEqual(first.tb_data[0].currentTokenPosition, [1, 1, 1, 1]);
  assert.deepEqual(first.tb_data[1], {});

  // In the order the client relies on; the fee is taken before the first turn.
  const order = c.names().filter((n) => ['GTI', 'PSCO', 'TAD', 'CB', 'UC', 'UTS'].includes(n));
  assert.deepEqual(order.slice(0, 6), ['GTI', 'PSCO', 'TAD', 'CB', 'UC', 'UTS']);
  assert.equal(c.events.find((e) => e.en === 'UC').data.coins, 990);

  const { wd, coins } = await playUntilResult(c, 0);
  assert.deepEqual(wd.players.map((p) => p.rank), [1, 2]);
  const mine = wd.players.find((p) => p.ui._id === user._id);
  assert.equal(coins, 990 + Number(mine.prize));
  assert.equal(wd.players[0].prize, '20');
  assert.equal(wd.players[1].prize, '0');
  assert.deepEqual([wd.firstWinner, wd.secondWinner], [{ bonus: 0, winning: 20 }, { bonus: 0, winning: 0 }]);
  assert.ok(Number(wd.players[0].score) >= 40);
  assert.equal((await s.control('tables')).tables.length, 0, 'the table is gone after the result');
  c.send('RJT', { _id: user._id, gameType: 'normal', fromPlay: false });
  await c.next('RJTN');
});

test('two people and two bots fill a four-seat table; all seats play', async (t) => {
  const s = await startServer({ game: { winScore: 25, botWaitMs: 1000 } });
  t.after(() => s.stop());
  const { a, b } = await twoPeople(t, s.socketUrl);
  const { ga, gb } = await seatPublic(a, b, { maxSeat: 4 });
  assert.equal(gb._id, ga._id, 'the second person joins the waiting table');
  assert.deepEqual([ga.si, gb.si], [0, 1]);
  a.autoplay(0);
  b.autoplay(1);
  const tad = (await a.next('TAD')).data;
  assert.deepEqual(tad.players.map((p) => p.si), [0, 1, 2, 3]);
  const [ra, rb] = await Promise.all([playUntilResult(a, 0), playUntilResult(b, 0)]);
  assert.equal(ra.wd.players.length, 4);
  assert.deepEqual(ra.wd.players.map((p) => p.prize), ['30', '10', '0', '0']);
  for (const [c, r] of [[a, ra], [b, rb]]) {
    const mine = r.wd.players.find((p) => p.ui._id === c.user._id);
    assert.equal(r.coins, 990 + Number(mine.prize));
  }
  const turns = new Set(a.events.filter((e) => e.en === 'RC').map((e) => e.data.si));
  assert.deepEqual([...turns].sort(), [0, 1, 2, 3]);
});

test('a player without the coins for a table gets "ERROR"; leaving a waiting table refunds', async (t) => {
  const s = await startServer({ game: { botWaitMs: 5000 } });
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  const user = await c.signUp();
  await s.control('user', { uid: user._id, coins: 5 });
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  await c.next('ERROR');
  assert.equal((await s.control('tables')).tables.length, 0);

  await s.control('user', { uid: user._id, coins: 100 });
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  await c.next('GTI');
  assert.equal((await s.control('users')).users[0].coins, 90, 'the fee is held while waiting');
  c.send('LT', { uid: user._id });
  assert.equal((await c.next('UC')).data.coins, 100);
  assert.equal((await s.control('tables')).tables.length, 0);
});

test('a game request refused for its fee leaves the player at the running table it sits at', async (t) => {
  const s = await startServer({ game: { botWaitMs: 20, turnTimeMs: 60000 } });
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  const user = await c.signUp();
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  await c.next('GTI');
  await c.next('UTS');
  await s.control('user', { uid: user._id, coins: 5 });
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  await c.next('ERROR');
  c.send('CPT', { bv: 10, code: 'ABCDE', maxSeat: 2 });
  await c.next('WC');
  const [table] = (await s.control('tables')).tables;
  assert.equal(table.status, 'running');
  const mine = table.seats.find((seat) => seat.uid === user._id);
  assert.equal(mine.left, false, 'still seated: the bot has not won by a forfeit');
  assert.equal((await s.control('users')).users[0].coins, 5);
});

test('with every wait at zero, two people and two bots play a four-seat game through, both seeing the same turns in order', async (t) => {
  const zero = {
    botDelayMs: 0, loadDelayMs: 0, startDelayMs: 0, moveStepMs: 0, moveSettleMs: 0, captureDelayMs: 0,
    captureStepMs: 0, homeDelayMs: 0, passDelayMs: 0,
  };
  const s = await startServer({ game: { ...zero, winScore: 60, botWaitMs: 300 } });
  t.after(() => s.stop());
  const { a, b } = await twoPeople(t, s.socketUrl);
  const { ga, gb } = await seatPublic(a, b, { maxSeat: 4 });
  assert.equal(gb._id, ga._id);
  a.autoplay(ga.si);
  b.autoplay(gb.si);
  const [ra] = await Promise.all([playUntilResult(a, 0), playUntilResult(b, 0)]);
  assert.ok(Number(ra.wd.players[0].score) >= 60);

  const TURN_EVENTS = ['UTS', 'RC', 'MUK', 'KUK', 'TUT'];
  const turns = (c) => c.events.filter((e) => TURN_EVENTS.includes(e.en));
  assert.deepEqual(turns(b), turns(a), 'both people see the same turn events, in the same order');
  // Every roll and move belongs to the turn the last "UTS" started; a move comes after its roll.
  let turn = null;
  let rolled = false;
  for (const { en, data } of turns(a)) {
    if (en === 'UTS') {
      turn = data.si;
      rolled = false;
    } else if (en === 'RC') {
      assert.equal(data.si, turn, 'a roll of the seat whose turn it is');
      rolled = true;
    } else if (en === 'MUK') {
      assert.equal(data.si, turn, 'a move of the seat whose turn it is');
      assert.ok(rolled, 'a move after its roll');
      rolled = false;
    }
  }
  assert.equal(new Set(turns(a).filter((e) => e.en === 'RC').map((e) => e.data.si)).size, 4, 'all four seats played');
});
