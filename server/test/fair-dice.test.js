import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createHash, createHmac } from 'node:crypto';
import { startServer, Client } from './helpers.js';
import { ROLL_FACES } from '../lib/dice.js';
import { botSeed, commitmentOf, deriveRoll, rollMessage } from '../lib/fair-dice.js';

const vectors = JSON.parse(readFileSync(new URL('../../tests/fixtures/dice_vectors.json', import.meta.url)));
const hex = (h) => Buffer.from(h, 'hex');
const seedsOf = (list) => list.map((h) => (h ? hex(h) : null));

test('the shared vectors: commitment, message bytes, rolls (with skipped bytes) and bot seeds', () => {
  const secret = hex(vectors.secret);
  const seeds = seedsOf(vectors.seeds);
  assert.equal(commitmentOf(secret), vectors.commitment);
  const m = vectors.message;
  assert.equal(rollMessage(vectors.tableId, seeds, m.n, m.block).toString('hex'), m.bytes);
  assert.equal(createHmac('sha256', secret).update(hex(m.bytes)).digest('hex'), m.hmac);
  assert.ok(vectors.rolls.some((r) => r.note === 'first byte skipped'), 'the vectors cover a skipped byte');
  for (const r of vectors.rolls) {
    assert.equal(deriveRoll(secret, vectors.tableId, seeds, r.n, r.rollType), r.diceValue, `roll ${r.n} ${r.rollType}`);
  }
  for (const b of vectors.botSeeds) assert.equal(botSeed(secret, vectors.tableId, b.si).toString('hex'), b.seed);
});

test('a power roll only yields its faces, and every one of them', () => {
  const secret = hex(vectors.secret);
  const seeds = seedsOf(vectors.seeds);
  for (const [rollType, faces] of Object.entries(ROLL_FACES)) {
    const seen = new Set();
    for (let n = 0; n < 300; n++) seen.add(deriveRoll(secret, vectors.tableId, seeds, n, rollType));
    assert.deepEqual([...seen].sort(), [...faces].sort(), rollType);
  }
});

// Re-derives every roll of a revealed log from what the player saw at the start.
function checkReveal(reveal, commit, tbid, seedsHex) {
  const secret = hex(reveal.secret);
  assert.equal(createHash('sha256').update(secret).digest('hex'), commit, 'the secret matches its commitment');
  const seeds = seedsOf(seedsHex);
  reveal.log.forEach((e, i) => {
    assert.equal(e.n, i, 'rolls are numbered from 0 without gaps');
    assert.equal(e.derived, true);
    assert.equal(deriveRoll(secret, tbid, seeds, e.n, e.rollType), e.diceValue, `roll ${e.n}`);
  });
  for (const si of reveal.bots) assert.equal(botSeed(secret, tbid, si).toString('hex'), seedsHex[si], `bot seat ${si}`);
}

test('a public game against a bot: commitment first, seeds at the start, every roll reproduced from the reveal', async (t) => {
  const s = await startServer({ game: { winScore: 30 } });
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  await c.signUp();
  await s.control('user', { uid: c.user._id, evenPower: 100 });
  const mySeed = '0123456789abcdef0123456789ABCDEF';
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10, diceSeed: mySeed });
  const gti = (await c.next('GTI')).data;
  assert.match(gti.diceCommit, /^[0-9a-f]{64}$/);
  assert.deepEqual(Object.keys(gti).slice(-2), ['diceCommit', 'quick'], 'added after the existing keys');
  c.tbid = gti._id;
  c.autoplay(gti.si, { roll: 'evenRoll' });
  const tad = (await c.next('TAD')).data;
  assert.equal(tad.diceCommit, gti.diceCommit);
  assert.equal(tad.diceSeeds.length, 4);
  assert.equal(tad.diceSeeds[0], mySeed.toLowerCase(), 'the player\'s own seed');
  assert.equal(tad.diceSeeds[1], '', 'a free seat has none');
  assert.match(tad.diceSeeds[2], /^[0-9a-f]{32}$/);

  c.send('RJT', { _id: c.user._id, gameType: 'normal', fromPlay: true });
  const rj = (await c.next('RJT_GTI')).data;
  assert.deepEqual([rj.diceCommit, rj.diceSeeds], [tad.diceCommit, tad.diceSeeds]);

  const wd = await c.waitFor('WD', { timeout: 15000 });
  const rcs = c.events.slice(0, wd.index).filter((e) => e.en === 'RC').map((e) => e.data);
  const { log, bots } = wd.data.diceReveal;
  assert.deepEqual(bots, [2]);
  assert.ok(log.length >= 4, `only ${log.length} rolls`);
  assert.deepEqual(rcs.map((r) => [r.rn, r.si, r.diceValue]), log.map((e) => [e.n, e.si, e.diceValue]),
    'the log is what the table saw');
  for (const [i, e] of log.entries()) {
    // After two sixes a turn's roll is drawn at its start, as a normal roll, whatever is asked.
    const afterTwoSixes = i >= 2 && [log[i - 1], log[i - 2]].every((p) => p.si === e.si && p.diceValue === 6);
    assert.equal(e.rollType, e.si === 0 && !afterTwoSixes ? 'evenRoll' : 'normal');
    if (e.si === 0 && !afterTwoSixes) assert.ok(ROLL_FACES.evenRoll.includes(e.diceValue), 'a power roll keeps to its faces');
  }
  checkReveal(wd.data.diceReveal, gti.diceCommit, gti._id, tad.diceSeeds);
  const uts = c.events.filter((e) => e.en === 'UTS').map((e) => e.data.rn);
  assert.equal(uts[0], -1, 'no roll before the first turn');
});

test('queued test dice are logged as not derived; a malformed seed is refused; no seed still plays', async (t) => {
  const s = await startServer({ game: { winScore: 1000 } });
  t.after(() => s.stop());
  const a = await Client.open(s.socketUrl);
  const b = await Client.open(s.socketUrl);
  t.after(() => { a.close(); b.close(); });
  await a.signUp();
  await b.signUp();

  for (const bad of ['xyz', 'abcd', 12, '0123456789abcdef0123456789abcdeg']) {
    a.send('CPT', { bv: 10, code: 'FAIR1', maxSeat: 2, uid: a.user._id, diceSeed: bad });
  }
  a.send('MP', {});
  await a.next('MP');
  assert.equal(a.names().filter((n) => n === 'GTI').length, 0, 'no table for a malformed seed');
  assert.equal(s.logs.filter((l) => l.line.includes('"diceSeed" must be 32 hex digits')).length, 4);

  a.send('CPT', { bv: 10, code: 'FAIR1', maxSeat: 2, uid: a.user._id });
  const gti = (await a.next('GTI')).data;
  assert.equal(gti.diceSeeds, undefined, 'no seeds before the start');
  b.send('JFPT', { code: 'FAIR1', uid: b.user._id, diceSeed: 'ffffffffffffffffffffffffffffffff' });
  const tad = (await b.next('TAD')).data;
  assert.match(tad.diceSeeds[0], /^[0-9a-f]{32}$/, 'the server draws a seed for a client without one');
  assert.equal(tad.diceSeeds[2], 'f'.repeat(32));

  await a.next('UTS');
  await s.control('dice', { values: [5], tbid: gti._id });
  a.send('RC', { si: 0, tbid: gti._id, rollType: 'normal' });
  assert.equal((await a.next('RC')).data.diceValue, 5);
  a.send('LT', {});
  const wd = (await b.next('WD')).data;
  assert.deepEqual(wd.diceReveal.log, [{ n: 0, si: 0, rollType: 'normal', diceValue: 5, derived: false }]);
  assert.deepEqual(wd.diceReveal.bots, []);
});

test('a dice-less table rolls nothing and carries no dice keys', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  await c.signUp();
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10, gameType: 'diceLess', diceSeed: 'ab'.repeat(16) });
  const gti = (await c.next('GTI')).data;
  const tad = (await c.next('TAD')).data;
  const uts = (await c.next('UTS')).data;
  for (const [en, data] of [['GTI', gti], ['TAD', tad], ['UTS', uts]]) {
    assert.equal(data.diceCommit, undefined, en);
    assert.equal(data.diceSeeds, undefined, en);
    assert.equal(data.rn, undefined, en);
  }
});
