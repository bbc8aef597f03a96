import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client } from './helpers.js';
import { isMovable } from '../lib/board.js';

// A person sits down at a public dice-less table (bots fill it) and is handed its first turn
// start. The values queued before the table opens become the start of its sequence.
async function diceLessTable(t, { maxSeat = 2, game = {}, values = [] } = {}) {
  const s = await startServer({ game });
  t.after(() => s.stop());
  if (values.length) await s.control('dice', { values });
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  await c.signUp();
  c.send('PLAY_GAME', { maxSeat, boot: 10, gameType: 'diceLess' });
  const gti = (await c.next('GTI')).data;
  c.tbid = gti._id;
  c.seat = gti.si;
  const tad = (await c.next('TAD')).data;
  return { s, c, gti, tad };
}

// Plays the own seat by the current value of each turn start: the most advanced movable token.
function autoplayDiceLess(c) {
  c.socket.on('res', ({ en, data }) => {
    if (en !== 'UTS' || data.si !== c.seat) return;
    const mine = data.tb_data[c.seat].currentTokenPosition;
    const movable = mine.map((p, i) => (isMovable(p, data.diceValue) ? i : -1)).filter((i) => i >= 0);
    if (!movable.length) return;
    const best = movable.reduce((a, b) => (mine[b] > mine[a] ? b : a));
    c.send('MUK', { wk: false, diceValue: data.diceValue, kukari: best });
  });
}

for (const maxSeat of [2, 4]) {
  test(`a ${maxSeat}-seat dice-less game with bots plays its sequence in order to the result`, async (t) => {
    const { c, gti, tad } = await diceLessTable(t, { maxSeat, game: { winScore: 40 } });
    autoplayDiceLess(c);
    assert.equal(gti.gameType, 'diceLess');
    assert.equal(tad.gameType, 'diceLess');
    const seq = tad.numberSequence;
    assert.equal(seq.length, 300);
    assert.ok(seq.every((v) => Number.isInteger(v) && v >= 1 && v <= 6), 'every value is a die face');
    assert.ok(new Set(seq).size > 1, 'the values are drawn, not one repeated value');
    assert.equal(tad.sequenceIndex, -1, 'no value is used before the first turn');
    assert.equal(tad.players.filter((p) => p.si !== undefined).length, maxSeat);

    await c.waitFor('WD', { timeout: 20000 });
    const utsList = c.events.filter((e) => e.en === 'UTS').map((e) => e.data);
    assert.ok(utsList.length >= 5, `${utsList.length} turns`);
    utsList.forEach((u, i) => {
      assert.equal(u.sequenceIndex, i, 'each turn start takes the next value');
      assert.equal(u.diceValue, seq[i], 'and names it as the turn\'s value');
    });
    // Every move is by the value of the turn it was made in, and bots moved too.
    let turn = -1;
    const moves = [];
    for (const e of c.events) {
      if (e.en === 'UTS') turn = e.data.sequenceIndex;
      if (e.en === 'MUK') moves.push({ ...e.data, turn });
    }
    assert.ok(moves.every((m) => m.diceValue === seq[m.turn]), 'a move by another value');
    assert.ok(moves.some((m) => m.si !== c.seat), 'the bots moved');
    assert.equal(c.events.filter((e) => e.en === 'RC').length, 0, 'no die is rolled');
  });
}

test('a dice-less move must name the current value; a roll is refused', async (t) => {
  const { s, c } = await diceLessTable(t, { values: [3, 5, 2] });
  const first = (await c.next('UTS')).data;
  assert.deepEqual([first.si, first.sequenceIndex, first.diceValue], [0, 0, 3]);
  c.send('RC', { si: 0, tbid: c.tbid, rollType: 'normal' });
  c.send('MUK', { wk: false, diceValue: 5, kukari: 1 });
  c.send('MUK', { wk: false, diceValue: 3, kukari: 2 });
  const muk = (await c.next('MUK')).data;
  assert.deepEqual(muk, { si: 0, kukari: 2, diceValue: 3, score: '3' }, 'only the move by 3 was made');
  assert.equal(c.events.filter((e) => e.en === 'RC').length, 0);
  const warnings = s.logs.filter((l) => l.level === 'warn').map((l) => l.line).join('\n');
  assert.match(warnings, /"RC": a dice-less table has no roll/);
  assert.match(warnings, /"MUK": diceValue 5 is not the current value 3/);
  // The bot's turn takes the next value.
  const second = (await c.next('UTS')).data;
  assert.deepEqual([second.si, second.sequenceIndex, second.diceValue], [2, 1, 5]);
});

test('a six, a capture and a token home give the same seat the next value; others pass on', async (t) => {
  const { s, c } = await diceLessTable(t, { values: [6, 2, 1, 4, 3] });
  await s.control('tokens', { tbid: c.tbid, si: 0, positions: [1, 55, 1, 1] });
  await s.control('tokens', { tbid: c.tbid, si: 2, positions: [34, 1, 1, 1] }); // track cell 7
  await c.next('UTS');
  c.send('MUK', { wk: false, diceValue: 6, kukari: 0 }); // 1 -> 7: a six
  assert.equal((await c.next('UTS')).data.si, 0);
  c.send('MUK', { wk: false, diceValue: 2, kukari: 1 }); // 55 -> 57: home
  assert.equal((await c.next('UTS')).data.si, 0);
  c.send('MUK', { wk: false, diceValue: 1, kukari: 0 }); // 7 -> 8 (track cell 7): a capture
  assert.deepEqual((await c.next('KUK')).data, { si: 2, kukari: 0, score: '0' });
  const again = (await c.next('UTS')).data;
  assert.deepEqual([again.si, again.sequenceIndex, again.diceValue], [0, 3, 4]);
  c.send('MUK', { wk: false, diceValue: 4, kukari: 0 }); // 8 -> 12: nothing
  const bot = (await c.next('UTS')).data;
  assert.deepEqual([bot.si, bot.sequenceIndex, bot.diceValue], [2, 4, 3]);
  assert.deepEqual(bot.tb_data[0].currentTokenPosition, [12, 57, 1, 1]);
  assert.deepEqual(bot.tb_data[2].currentTokenPosition, [1, 1, 1, 1]);
});

test('a missed dice-less turn moves a token by its value; a used-up sequence ends on the scores', async (t) => {
  const { s, c } = await diceLessTable(t, { game: { turnTimeMs: 60, diceLessLength: 3 }, values: [4, 6, 2] });
  await c.next('UTS');
  assert.deepEqual((await c.next('TUT')).data, { si: 0, timeOutCount: 1 });
  const forced = (await c.next('MUK')).data;
  assert.deepEqual([forced.si, forced.diceValue], [0, 4]);
  // The bot plays the six and its extra turn; then the sequence is used up.
  const wd = (await c.next('WD')).data;
  assert.deepEqual(wd.players.map((p) => [p.si, p.score]), [[2, '8'], [0, '4']]);
  assert.deepEqual(c.events.filter((e) => e.en === 'UTS').map((e) => e.data.sequenceIndex), [0, 1, 2]);
  assert.equal((await s.control('tables')).tables.length, 0);
});

test('dice-less tables seat apart from tables with dice and rejoin with their sequence', async (t) => {
  const { s, c, tad } = await diceLessTable(t, { game: { botWaitMs: 400 } });
  const other = await Client.open(s.socketUrl);
  t.after(() => other.close());
  await other.signUp();
  other.send('PLAY_GAME', { maxSeat: 2, boot: 10, gameType: 'anything' });
  other.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  assert.equal((await other.next('GTI')).data.gameType, 'normal', 'no seat at the dice-less table');
  assert.match(s.logs.map((l) => l.line).join('\n'), /"gameType" has an unknown value/);

  const uts = (await c.next('UTS')).data;
  const sp = await c.signUp({ _id: c.user._id, ult: 'guest' });
  assert.equal(sp.gameType, 'diceLess');
  c.send('RJT', { _id: c.user._id, gameType: 'diceLess', fromPlay: false });
  const rj = (await c.next('RJT_GTI')).data;
  assert.equal(rj.gameType, 'diceLess');
  assert.deepEqual(rj.numberSequence, tad.numberSequence);
  assert.equal(rj.sequenceIndex, uts.sequenceIndex);
  assert.equal(rj.uldv, tad.numberSequence[uts.sequenceIndex]);
  assert.equal(rj.players[0].playerStatus, 'RD', 'the value waits for the player\'s move');
  const keys = Object.keys(rj);
  assert.deepEqual(keys.slice(-7), ['numberSequence', 'sequenceIndex', 'diceCommit', 'diceSeeds', 'quick',
    'diceSeedHashes', 'diceWithheld'], 'added keys come last');
});
