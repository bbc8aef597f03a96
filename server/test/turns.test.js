import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, privatePair } from './helpers.js';

async function pairAt(t, game = {}) {
  const s = await startServer({ game });
  const pair = await privatePair(s);
  t.after(async () => {
    pair.a.close();
    pair.b.close();
    await s.stop();
  });
  return { s, ...pair };
}

const roll = (c, rollType = 'normal') => c.send('RC', { si: c.seat, tbid: c.tbid, rollType });
const move = (c, kukari, diceValue) => c.send('MUK', { wk: false, diceValue, kukari });

test('a capture sends "KUK" right after "MUK", sends the victim home and gives another turn', async (t) => {
  const { s, a, b, tbid } = await pairAt(t);
  await s.control('tokens', { tbid, si: 0, positions: [10, 1, 1, 1] });
  await s.control('tokens', { tbid, si: 2, positions: [39, 1, 1, 1] });
  await s.control('dice', { values: [3], tbid });
  roll(a);
  assert.deepEqual((await b.next('RC')).data, { si: 0, ak_si: 0, diceValue: 3, rn: 0 });
  move(a, 0, 3);
  const muk = await b.next('MUK');
  assert.deepEqual(muk.data, { si: 0, kukari: 0, diceValue: 3, score: String(12 + 20) });
  const kuk = await b.waitFor('KUK', { from: muk.index });
  assert.equal(kuk.index, muk.index + 1, '"KUK" follows its "MUK" at once');
  assert.deepEqual(kuk.data, { si: 2, kukari: 0, score: '0' });
  const uts = (await b.next('UTS')).data;
  assert.equal(uts.si, 0, 'a capture earns another turn');
  assert.deepEqual(uts.tb_data[0].currentTokenPosition, [13, 1, 1, 1]);
  assert.deepEqual(uts.tb_data[2].currentTokenPosition, [1, 1, 1, 1]);
});

test('no capture on a star cell or against two tokens; the turn passes on', async (t) => {
  const { s, a, b, tbid } = await pairAt(t);
  // Seat 0 lands on its position 9 (a star) where seat 2 stands at its 35.
  await s.control('tokens', { tbid, si: 0, positions: [5, 1, 1, 1] });
  await s.control('tokens', { tbid, si: 2, positions: [35, 20, 20, 1] });
  await s.control('dice', { values: [4, 3], tbid });
  roll(a);
  await a.next('RC');
  move(a, 0, 4);
  await a.next('MUK');
  let uts = (await a.next('UTS')).data;
  assert.equal(uts.si, 2);
  assert.deepEqual(uts.tb_data[2].currentTokenPosition, [35, 20, 20, 1]);
  // Seat 2 moves from its 20 by 3 to cell 48, where two tokens of seat 0 (its 49) guard each other.
  await s.control('tokens', { tbid, si: 0, positions: [49, 49, 1, 1] });
  roll(b);
  await b.next('RC');
  move(b, 1, 3);
  await b.next('MUK');
  uts = (await a.next('UTS')).data;
  assert.equal(a.events.filter((e) => e.en === 'KUK').length, 0);
  assert.deepEqual(uts.tb_data[0].currentTokenPosition, [49, 49, 1, 1]);
});

test('a six gives another turn; the third six in a row passes the turn without a move', async (t) => {
  const { s, a, b, tbid } = await pairAt(t);
  await s.control('dice', { values: [6, 6, 6], tbid });
  assert.equal(a.events.find((e) => e.en === 'UTS').data.IsTtsix, false);
  for (const thirdSixNext of [false, true]) {
    roll(a);
    const rc = (await a.next('RC')).data;
    assert.equal(rc.diceValue, 6);
    move(a, 0, 6);
    await a.next('MUK');
    const uts = (await a.next('UTS')).data;
    assert.equal(uts.si, 0);
    assert.equal(uts.IsTtsix, thirdSixNext, 'the turn after two sixes announces the third');
    // The turn start's die is the last roll shown, numbered as such, even when the next roll is
    // already drawn.
    assert.deepEqual([uts.rn, uts.diceValue], [rc.rn, rc.diceValue]);
  }
  roll(a);
  assert.equal((await a.next('RC')).data.diceValue, 6);
  move(a, 0, 6); // refused: the third six moves nothing
  const uts = (await b.next('UTS', { pred: (d) => d.si === 2 })).data;
  assert.equal(uts.IsTtsix, false);
  assert.deepEqual(uts.tb_data[0].currentTokenPosition, [13, 1, 1, 1]);
  assert.equal(a.events.filter((e) => e.en === 'MUK').length, 2);
});

test('a roll that no token can use passes; bringing every token home wins', async (t) => {
  const { s, a, b, tbid } = await pairAt(t);
  await s.control('tokens', { tbid, si: 0, positions: [56, 57, 57, 57], winScore: 10000 });
  await s.control('dice', { values: [5, 3, 1], tbid });
  roll(a);
  await a.next('RC');
  move(a, 0, 5);
  assert.equal((await a.next('UTS')).data.si, 2);
  roll(b);
  await b.next('RC');
  move(b, 0, 3);
  await b.next('MUK');
  assert.equal((await a.next('UTS')).data.si, 0);
  roll(a);
  await a.next('RC');
  move(a, 0, 1);
  const wd = (await a.next('WD')).data;
  assert.deepEqual(wd.players.map((p) => [p.si, p.rank, p.prize]), [[0, 1, '20'], [2, 2, '0']]);
  assert.equal(wd.players[0].score, String(56 * 4 + 4 * 10));
  assert.equal((await a.next('UC')).data.coins, 1010);
  assert.equal((await b.next('WD')).data.players[1].ui._id, b.user._id);
});

test('missed turns are counted by "TUT" and the fourth removes the player with "LFMM"', async (t) => {
  const { a, b } = await pairAt(t, { turnTimeMs: 40 });
  const lt = await b.next('LT', { timeout: 3000 });
  assert.deepEqual(lt.data, { si: 0, LFMM: true });
  assert.deepEqual((await a.next('LT')).data, { si: 0, LFMM: true });
  const counts = a.events.filter((e) => e.en === 'TUT').map((e) => [e.data.si, e.data.timeOutCount]);
  assert.deepEqual(counts, [[0, 1], [2, 1], [0, 2], [2, 2], [0, 3], [2, 3], [0, 4]]);
  const wd = (await b.next('WD')).data;
  assert.equal(wd.players[0].ui._id, b.user._id, 'the one left at the table wins');
  assert.equal(a.events.filter((e) => e.en === 'WD').length, 0);
  const back = await a.signUp({ _id: a.user._id, ult: 'guest' });
  assert.equal(back.tbid, '', 'a removed player sits at no table');
});

test('dice powers: none left is "POWEREMPTY" and keeps the roll; a power roll uses one power', async (t) => {
  const { s, a } = await pairAt(t);
  await s.control('user', { uid: a.user._id, highPower: 0 });
  roll(a, 'highRoll');
  assert.deepEqual((await a.next('POWEREMPTY')).data.si, 0);
  roll(a, 'evenRoll');
  const powers = (await a.next('POWERSTABLE')).data;
  assert.deepEqual(powers, { evenPower: 1, oddPower: 2, highPower: 0, lowPower: 2 });
  const rc = (await a.next('RC')).data;
  assert.equal(rc.diceValue % 2, 0);
  move(a, 0, rc.diceValue);
  await a.next('MUK');
  const uts = (await a.next('UTS')).data;
  assert.equal(uts.tb_data[0].evenPower, 1, 'the counts travel with every turn start');
  assert.equal(a.events.filter((e) => e.en === 'RC').length, 1, 'the refused power roll rolled nothing');
});
