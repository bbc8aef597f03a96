import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createHash, createHmac } from 'node:crypto';
import { startServer, Client, sleep } from './helpers.js';
import { ROLL_FACES } from '../lib/dice.js';
import { botSeed, commitmentOf, deriveRoll, rollMessage, withheldSeed } from '../lib/fair-dice.js';

const vectors = JSON.parse(readFileSync(new URL('../../tests/fixtures/dice_vectors.json', import.meta.url)));
const hex = (h) => Buffer.from(h, 'hex');
const seedsOf = (list) => list.map((h) => (h ? hex(h) : null));
const sha = (h) => createHash('sha256').update(hex(h)).digest('hex');

test('the shared vectors: commitment, message bytes, rolls, bot, committed, withheld and dice-less seeds', () => {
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
  for (const c of vectors.seedCommitments) assert.equal(sha(c.seed), c.hash);
  for (const w of vectors.withheldSeeds) {
    assert.equal(withheldSeed(vectors.tableId, w.si, seedsOf(w.revealed)).toString('hex'), w.seed, `seat ${w.si}`);
  }
  const dl = vectors.diceLess;
  dl.sequence.forEach((v, i) => assert.equal(deriveRoll(secret, vectors.tableId, seedsOf(dl.seeds), i, 'normal'), v));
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

// Re-derives every roll of a revealed log from the seeds announced at the start.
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

async function signedUp(t, s) {
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  await c.signUp();
  return c;
}

test('a public game against a bot: the table commits first, then every seat, the seeds are revealed after, every roll follows', async (t) => {
  const s = await startServer({ game: { winScore: 30 } });
  t.after(() => s.stop());
  const c = await signedUp(t, s);
  await s.control('user', { uid: c.user._id, evenPower: 100 });
  const mySeed = '0123456789abcdef0123456789abcdef';
  const myHash = c.commitSeed(mySeed);
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10, diceProtocol: 2 });
  const gti = (await c.next('GTI')).data;
  assert.match(gti.diceCommit, /^[0-9a-f]{64}$/);
  assert.deepEqual(Object.keys(gti).slice(-3), ['diceCommit', 'quick', 'diceProtocol'], 'added after the existing keys');
  c.tbid = gti._id;
  c.autoplay(gti.si, { roll: 'evenRoll' });
  const dsc = await c.next('DSC');
  assert.equal(dsc.data.tbid, gti._id);
  const hashes = dsc.data.diceSeedHashes;
  assert.equal(hashes[0], myHash, 'the player\'s own commitment');
  assert.equal(hashes[1], '', 'a free seat has none');
  assert.match(hashes[2], /^[0-9a-f]{64}$/, 'the bot committed too');
  const tad = (await c.next('TAD')).data;
  assert.ok(c.events.findIndex((e) => e.en === 'DSC') < c.events.findIndex((e) => e.en === 'TAD'));
  assert.equal(tad.diceCommit, gti.diceCommit);
  assert.deepEqual(tad.diceSeedHashes, hashes);
  assert.deepEqual(tad.diceWithheld, []);
  assert.equal(tad.diceSeeds[0], mySeed, 'the player\'s revealed seed');
  assert.equal(tad.diceSeeds[1], '');
  assert.equal(sha(tad.diceSeeds[2]), hashes[2], 'the bot\'s seed is the one it committed to');

  c.send('RJT', { _id: c.user._id, gameType: 'normal', fromPlay: true });
  const rj = (await c.next('RJT_GTI')).data;
  assert.deepEqual([rj.diceCommit, rj.diceSeeds, rj.diceSeedHashes, rj.diceProtocol], [tad.diceCommit, tad.diceSeeds, hashes, 2]);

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

test('the commitments wait for every committing seat; a seat that does not reveal gets a seed derived from the others', async (t) => {
  const s = await startServer({ game: { diceWaitMs: 300, loadDelayMs: 0 } });
  t.after(() => s.stop());
  const a = await signedUp(t, s);
  const b = await signedUp(t, s);
  const seedA = 'aa'.repeat(16);
  a.commitSeed(seedA);
  a.send('CPT', { bv: 10, code: 'FAIR2', maxSeat: 2, uid: a.user._id, diceProtocol: 2 });
  const gti = (await a.next('GTI')).data;
  assert.equal(gti.diceProtocol, 2);
  // b commits late by hand and never reveals.
  b.send('JFPT', { code: 'FAIR2', uid: b.user._id, diceProtocol: 2 });
  await b.next('GTI');
  await sleep(100);
  assert.equal(a.names().includes('DSC'), false, 'no commitments announced before every seat has committed');
  b.send('DSH', { tbid: gti._id, hash: sha('bb'.repeat(16)) });
  const dsc = (await b.next('DSC')).data;
  assert.equal(dsc.diceSeedHashes[2], sha('bb'.repeat(16)));
  b.send('DSH', { tbid: gti._id, hash: sha('cc'.repeat(16)) });
  const started = Date.now();
  const tad = (await b.next('TAD', { timeout: 2000 })).data;
  assert.ok(Date.now() - started >= 250, 'the reveal is waited for');
  assert.deepEqual(tad.diceWithheld, [2]);
  assert.equal(tad.diceSeeds[0], seedA);
  assert.equal(tad.diceSeeds[2], withheldSeed(gti._id, 2, [hex(seedA), null, null, null]).toString('hex'));
  assert.match(s.logs.map((l) => l.line).join('\n'), /"DSH": the commitments are fixed already/);
});

test('seed requests out of turn, of the wrong size or for another table are refused and change nothing', async (t) => {
  const s = await startServer({ game: { diceWaitMs: 200 } });
  t.after(() => s.stop());
  const a = await signedUp(t, s);
  for (const bad of [{ diceSeed: 'ab'.repeat(16), diceProtocol: 2 }, { diceProtocol: 0 }, { diceSeed: 'xyz' }]) {
    a.send('CPT', { bv: 10, code: 'FAIR3', maxSeat: 2, uid: a.user._id, ...bad });
  }
  a.send('CPT', { bv: 10, code: 'FAIR3', maxSeat: 2, uid: a.user._id, diceProtocol: 2 });
  const gti = (await a.next('GTI')).data;
  assert.equal(a.names().filter((n) => n === 'GTI').length, 1, 'no table for a bad dice key');
  a.send('DSR', { tbid: gti._id, seed: 'ab'.repeat(16) }); // before any commitment
  a.send('DSH', { tbid: gti._id, hash: 'ab'.repeat(16) }); // too short
  a.send('DSH', { tbid: 'another', hash: sha('ab'.repeat(16)) });
  a.send('DSH', { tbid: gti._id, hash: sha('ab'.repeat(16)) });
  const b = await signedUp(t, s);
  b.send('JFPT', { code: 'FAIR3', uid: b.user._id });
  await a.next('DSC');
  a.send('DSR', { tbid: gti._id, seed: 'cd'.repeat(16) }); // not the committed seed
  const tad = (await a.next('TAD')).data;
  assert.deepEqual(tad.diceWithheld, [0]);
  const lines = s.logs.map((l) => l.line).join('\n');
  for (const why of ['"diceSeed" is sent in the clear only without "diceProtocol"', '"diceProtocol" is out of range',
    '"diceSeed" must be 32 hex digits', '"DSR": the seeds are not being revealed now', '"hash" must be 64 hex digits',
    '"tbid" is not the player\'s table', '"DSR": the seed does not match its commitment']) {
    assert.ok(lines.includes(why), why);
  }
});

test('an older client\'s seed in the clear is its commitment and its reveal; a client without one gets a drawn seed', async (t) => {
  const s = await startServer({ game: { winScore: 1000 } });
  t.after(() => s.stop());
  const a = await signedUp(t, s);
  const b = await signedUp(t, s);
  a.send('CPT', { bv: 10, code: 'FAIR1', maxSeat: 2, uid: a.user._id });
  const gti = (await a.next('GTI')).data;
  assert.equal(gti.diceSeeds, undefined, 'no seeds before the start');
  assert.equal(gti.diceProtocol, undefined);
  b.send('JFPT', { code: 'FAIR1', uid: b.user._id, diceSeed: 'F'.repeat(32) });
  const tad = (await b.next('TAD')).data;
  assert.match(tad.diceSeeds[0], /^[0-9a-f]{32}$/, 'the server draws a seed for a client without one');
  assert.equal(tad.diceSeeds[2], 'f'.repeat(32));
  assert.equal(tad.diceSeedHashes[2], sha('f'.repeat(32)));

  await a.next('UTS');
  await s.control('dice', { values: [5], tbid: gti._id });
  a.send('RC', { si: 0, tbid: gti._id, rollType: 'normal' });
  assert.equal((await a.next('RC')).data.diceValue, 5);
  a.send('LT', {});
  const wd = (await b.next('WD')).data;
  assert.deepEqual(wd.diceReveal.log, [{ n: 0, si: 0, rollType: 'normal', diceValue: 5, derived: false }]);
  assert.deepEqual(wd.diceReveal.bots, []);
});

test('the roll drawn at a turn start after two sixes is named by that turn start, also when the turn runs out', async (t) => {
  const s = await startServer({ game: { winScore: 1000, turnTimeMs: 400 } });
  t.after(() => s.stop());
  const c = await signedUp(t, s);
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  const gti = (await c.next('GTI')).data;
  await s.control('dice', { values: [6, 6, 4], tbid: gti._id });
  for (let i = 0; i < 2; i++) {
    await c.next('UTS');
    c.send('RC', { si: 0, tbid: gti._id, rollType: 'normal' });
    await c.next('RC');
    c.send('MUK', { wk: false, diceValue: 6, kukari: 0 });
  }
  const uts = (await c.next('UTS')).data;
  assert.deepEqual([uts.si, uts.IsTtsix, uts.rn, uts.drawnRn, uts.drawnValue], [0, false, 1, 2, 4]);
  c.send('RJT', { _id: c.user._id, gameType: 'normal', fromPlay: true });
  const rj = (await c.next('RJT_GTI')).data;
  assert.deepEqual([rj.rn, rj.drawnRn, rj.drawnValue], [1, 2, 4]);
  assert.equal((await c.next('TUT')).data.si, 0, 'the player let the turn run out');
  const next = (await c.next('UTS')).data;
  assert.equal(next.drawnRn, undefined);
});

test('powers bought during a game are shown with the seat\'s counts', async (t) => {
  const s = await startServer({ game: { winScore: 1000, turnTimeMs: 300 } });
  t.after(() => s.stop());
  const c = await signedUp(t, s);
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  await c.next('UTS');
  assert.equal(c.events.at(-1).data.tb_data[0].powersBought, undefined);
  c.send('PURCHASEPOWER', { packid: 'pack_small', uid: c.user._id });
  await c.next('POWERSTABLE');
  const uts = (await c.next('UTS')).data;
  assert.deepEqual(uts.tb_data[0].powersBought, { evenPower: 2, oddPower: 2, highPower: 2, lowPower: 2 });
  assert.equal(uts.tb_data[0].evenPower, 4);
});

test('a dice-less table is committed too: its sequence is derived from the secret and the seats\' seeds', async (t) => {
  const s = await startServer({ game: { winScore: 12, diceLessLength: 40 } });
  t.after(() => s.stop());
  const c = await signedUp(t, s);
  c.commitSeed('ab'.repeat(16));
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10, gameType: 'diceLess', diceProtocol: 2 });
  const gti = (await c.next('GTI')).data;
  assert.match(gti.diceCommit, /^[0-9a-f]{64}$/);
  c.seat = gti.si;
  c.socket.on('res', ({ en, data }) => {
    if (en !== 'UTS' || data.si !== c.seat) return;
    const mine = data.tb_data[c.seat].currentTokenPosition;
    const k = mine.findIndex((p) => p + data.diceValue <= 57);
    if (k >= 0) c.send('MUK', { wk: false, diceValue: data.diceValue, kukari: k });
  });
  const tad = (await c.next('TAD')).data;
  assert.equal(tad.diceSeeds[0], 'ab'.repeat(16));
  assert.equal(tad.rn, undefined, 'a dice-less table numbers its values by "sequenceIndex"');
  const wd = (await c.waitFor('WD', { timeout: 15000 })).data;
  assert.equal(wd.diceReveal, undefined, 'an older client, which checks "diceReveal", shows nothing as before');
  const { secret, log } = wd.sequenceReveal;
  assert.equal(commitmentOf(hex(secret)), gti.diceCommit);
  tad.numberSequence.forEach((v, i) => {
    assert.equal(deriveRoll(hex(secret), gti._id, seedsOf(tad.diceSeeds), i, 'normal'), v, `value ${i}`);
  });
  const used = c.events.filter((e) => e.en === 'UTS').map((e) => [e.data.sequenceIndex, e.data.si, e.data.diceValue]);
  assert.deepEqual(log.map((e) => [e.n, e.si, e.diceValue]), used, 'the log is the values the turns took');
});

test('test control fixes the next table\'s id and secret, and sets a cheating mode only on a loopback server', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const secret = '11'.repeat(32);
  await s.control('fairdice', { tableId: 'fixedtable01', secret });
  await assert.rejects(s.control('fairdice', { tableId: '../x', secret }), /"tableId" must be/);
  await assert.rejects(s.control('cheat', { mode: 'everything' }), /"mode" must be one of/);
  await s.control('cheat', { mode: 'no-commit' });
  const c = await signedUp(t, s);
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10, diceProtocol: 2 });
  const gti = (await c.next('GTI')).data;
  assert.equal(gti._id, 'fixedtable01');
  assert.equal(gti.diceCommit, undefined, 'the cheat sends no commitment');
  s.server.options.host = '0.0.0.0';
  await assert.rejects(s.control('cheat', { mode: 'none' }), /listens beyond loopback/);
});

// What each cheating mode does, seen from a player's socket (the client's check is tested end to
// end against these; here the cheats are shown to happen).
test('each cheating mode cheats as it says', async (t) => {
  const s = await startServer({ game: { winScore: 1000 } });
  t.after(() => s.stop());
  const play = async (mode) => {
    await s.control('cheat', { mode });
    const c = await signedUp(t, s);
    c.commitSeed('5e'.repeat(16));
    c.send('PLAY_GAME', { maxSeat: 2, boot: 10, diceProtocol: 2 });
    const gti = (await c.next('GTI')).data;
    c.tbid = gti._id;
    const dsc = (await c.next('DSC')).data;
    const tad = (await c.next('TAD')).data;
    await s.control('tokens', { tbid: gti._id, si: 0, positions: [1, 1, 1, 1], winScore: 1 }); // the first move wins
    await c.waitFor('UTS', { pred: (d) => d.si === 0 });
    c.send('RC', { si: 0, tbid: gti._id, rollType: 'normal' });
    const rc = (await c.waitFor('RC', { pred: (d) => d.si === 0 })).data;
    c.send('MUK', { wk: false, diceValue: rc.diceValue, kukari: 0 });
    const rcs = [rc];
    const wd = (await c.next('WD')).data;
    c.close();
    return { gti, dsc, tad, rcs, wd, log: wd.diceReveal.log };
  };
  const lateSeed = await play('late-seed');
  assert.notDeepEqual(lateSeed.tad.diceSeedHashes, lateSeed.dsc.diceSeedHashes, 'a bot\'s commitment changed after the reveal');
  const swap = await play('swap-commit');
  assert.notEqual(swap.tad.diceCommit, swap.gti.diceCommit);
  const unsent = await play('unsent-roll');
  assert.equal(unsent.rcs[0].rn, 1, 'roll 0 was logged and never sent');
  assert.equal(unsent.log[0].si, 2);
  const swapType = await play('swap-type');
  assert.equal(swapType.log[0].rollType, 'lowRoll');
  const change = await play('change-value');
  const secret = hex(change.wd.diceReveal.secret);
  assert.notEqual(change.rcs[0].diceValue, deriveRoll(secret, change.gti._id, seedsOf(change.tad.diceSeeds), 0, 'normal'));
});

test('a seat that never commits is not waited for past diceWaitMs and gets a derived seed', async (t) => {
  const s = await startServer({ game: { diceWaitMs: 200, loadDelayMs: 0 } });
  t.after(() => s.stop());
  const c = await signedUp(t, s);
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10, diceProtocol: 2 }); // and never sends "DSH"
  const gti = (await c.next('GTI')).data;
  const dsc = (await c.next('DSC', { timeout: 3000 })).data;
  assert.equal(dsc.diceSeedHashes[0], '', 'no commitment of its own');
  const tad = (await c.next('TAD')).data;
  assert.deepEqual(tad.diceWithheld, [0]);
  const revealed = [null, null, hex(tad.diceSeeds[2]), null];
  assert.equal(tad.diceSeeds[0], withheldSeed(gti._id, 0, revealed).toString('hex'));
});

test('a bot decides from the public table view only: the board and the die every player is shown', async (t) => {
  const source = readFileSync(new URL('../lib/bot.js', import.meta.url), 'utf8');
  assert.deepEqual([...source.matchAll(/^import .* from '(.*)';$/gm)].map((m) => m[1]), ['./board.js'],
    'the bot\'s code reaches nothing but the board\'s rules');
  const s = await startServer({ game: { winScore: 1000, turnTimeMs: 300 } });
  t.after(() => s.stop());
  const c = await signedUp(t, s);
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  const gti = (await c.next('GTI')).data;
  const table = s.server.game.tables.get(gti._id);
  const views = [];
  const botView = table.view.botView.bind(table.view);
  table.view.botView = (si) => {
    const view = botView(si);
    views.push(structuredClone(view));
    return view;
  };
  // The player lets its turns run out; the bot rolls and moves.
  const rcAt = await c.waitFor('RC', { pred: (d) => d.si === 2, timeout: 5000 });
  const rc = rcAt.data;
  await c.waitFor('MUK', { pred: (d) => d.si === 2, timeout: 5000 });
  const uts = c.events.slice(0, rcAt.index).filter((e) => e.en === 'UTS' && e.data.si === 2).at(-1).data;
  assert.ok(views.length >= 1);
  assert.deepEqual(Object.keys(views[0]), ['si', 'diceValue', 'tb_data']);
  assert.equal(views[0].diceValue, rc.diceValue, 'the die every player was shown');
  assert.deepEqual(views[0].tb_data.map((e) => e.currentTokenPosition ?? null),
    uts.tb_data.map((e) => e.currentTokenPosition ?? null), 'the board of the bot\'s turn start');
  const secret = table.fair.secret.toString('hex');
  assert.ok(!JSON.stringify(views).includes(secret) && !JSON.stringify(views).includes(table.fair.seeds[0].toString('hex')));
});
