// One process and its database: a stop stores the running tables and the next start plays them on
// from the stored turn; the players sign in again and rejoin; the game reaches its result, pays
// once, and every roll seen before and after the restart verifies against the revealed secret.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import { Client, accountTokens, startServer } from './helpers.js';
import { deriveRoll } from '../lib/fair-dice.js';

function scratch(t) {
  const dir = mkdtempSync(join(tmpdir(), 'ludo-resume-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  return join(dir, 'ludo.db');
}

const GAME = { botWaitMs: 30, botDelayMs: 20, turnTimeMs: 20000 };

async function signIn(url, id) {
  const c = await Client.open(url);
  await c.signUp(id ? { _id: id, at: accountTokens.get(id) } : {});
  return c;
}

// Plays the own seat's turns until `stopAt(turn)` says to stop right after a roll (the roll's "RC"
// is returned then), else until the next own turn start when `stopAt` is never true.
async function playUntil(c, seat, stopAt) {
  for (let turn = 1; ; turn++) {
    let uts;
    do uts = (await c.next('UTS', { timeout: 5000 })).data; while (uts.si !== seat);
    c.positions = uts.tb_data;
    c.send('RC', { si: seat, tbid: c.tbid, rollType: 'normal' });
    const rc = (await c.next('RC', { pred: (d) => d.si === seat })).data;
    if (stopAt(turn)) return rc;
    const mine = c.positions[seat].currentTokenPosition;
    const movable = mine.findIndex((p) => p + rc.diceValue <= 57);
    if (movable >= 0) c.send('MUK', { wk: false, diceValue: rc.diceValue, kukari: movable });
  }
}

test('a stop mid-turn and a restart: the turn begins again, the game goes on to its result and pays once', async (t) => {
  const db = scratch(t);
  const first = await startServer({ db, game: GAME });
  const a = await signIn(first.socketUrl);
  a.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  const gti = (await a.next('GTI')).data;
  a.tbid = gti._id;
  const seat = gti.si;
  const rolls = [];
  const roll = await playUntil(a, seat, (turn) => turn === 3);
  rolls.push(...a.events.filter((e) => e.en === 'RC').map((e) => e.data));
  const board = (await first.control('tables')).tables[0];
  assert.equal(board.turn.stage, 'move', 'stopped after a roll, before its move');
  await first.stop();
  a.close();

  const second = await startServer({ db, game: GAME });
  t.after(() => second.stop());
  const back = await signIn(second.socketUrl, a.user._id);
  t.after(() => back.close());
  assert.deepEqual([back.user.tbid, back.user.coins], [gti._id, 990], 'still seated, the fee not refunded');
  back.send('RJT', { fromPlay: false });
  const rj = (await back.next('RJT_GTI')).data;
  assert.equal(rj.turn, seat, 'the turn in progress begins again');
  assert.equal(rj.players[seat].playerStatus, '', 'at its roll');
  assert.ok(rj.Timer >= rj.tt - 1, `with a fresh timer (${rj.Timer} of ${rj.tt} s)`);
  assert.equal(rj.diceCommit, gti.diceCommit, 'under the same commitment');
  // One step from home, the player rolls again: the same roll as before the stop (a value it
  // cannot use, unless a 1, passes the turn); the next 1 wins.
  await second.control('tokens', { tbid: gti._id, si: seat, positions: [56, 57, 57, 57] });
  back.tbid = gti._id;
  back.positions = rj.players.map((p, si) => (si === seat ? { ...p, currentTokenPosition: [56, 57, 57, 57] } : p));
  back.autoplay(seat);
  back.send('RC', { si: seat, tbid: back.tbid, rollType: 'normal' });
  const again = (await back.next('RC', { pred: (d) => d.si === seat })).data;
  assert.deepEqual([again.rn, again.diceValue], [roll.rn, roll.diceValue], 'the roll made again is the same roll');
  await second.control('dice', { tbid: gti._id, values: [1, 1, 1] });
  const wd = (await back.next('WD', { timeout: 10000 })).data;
  assert.equal(wd.players[0].si, seat);
  assert.equal((await back.next('UC')).data.coins, 1010, 'the prize once, on top of the fee taken');

  // Every roll the player saw, before and after the restart, is the revealed log's, and every
  // derived one follows from the secret that the commitment named.
  const { secret, log } = wd.diceReveal;
  assert.equal(createHash('sha256').update(Buffer.from(secret, 'hex')).digest('hex'), gti.diceCommit);
  const seeds = rj.diceSeeds.map((h) => (h ? Buffer.from(h, 'hex') : null));
  for (const e of log.filter((x) => x.derived)) {
    assert.equal(deriveRoll(Buffer.from(secret, 'hex'), gti._id, seeds, e.n, e.rollType), e.diceValue, `roll ${e.n}`);
  }
  const seen = [...rolls, ...back.events.filter((e) => e.en === 'RC').map((e) => e.data)];
  for (const r of seen) assert.equal(log[r.rn].diceValue, r.diceValue, `roll ${r.rn} as shown`);
  assert.deepEqual(log.map((e) => e.n), log.map((_, i) => i), 'numbered without gaps');
  await second.stop();
  const rows = new Database(db).prepare('SELECT COUNT(*) AS n FROM kept_tables').get().n;
  assert.equal(rows, 0, 'nothing is kept of a finished table');
});

test('a restart keeps a private table that waits for players and gives back the fee of a public one', async (t) => {
  const db = scratch(t);
  const first = await startServer({ db, game: { ...GAME, botWaitMs: 60000 } });
  const host = await signIn(first.socketUrl);
  const waiter = await signIn(first.socketUrl);
  host.send('CPT', { bv: 10, code: 'KEEP1', maxSeat: 2, uid: host.user._id });
  const gti = (await host.next('GTI')).data;
  waiter.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  await waiter.next('GTI');
  await first.stop();
  host.close();
  waiter.close();

  const second = await startServer({ db, game: GAME });
  t.after(() => second.stop());
  const w = await signIn(second.socketUrl, waiter.user._id);
  const h = await signIn(second.socketUrl, host.user._id);
  const guest = await signIn(second.socketUrl);
  t.after(() => [w, h, guest].forEach((c) => c.close()));
  assert.deepEqual([w.user.tbid, w.user.coins], ['', 1000], 'the public seat that had not started is refunded');
  assert.deepEqual([h.user.tbid, h.user.coins], [gti._id, 990]);
  guest.send('JFPT', { code: 'keep1', uid: guest.user._id });
  assert.equal((await guest.next('GTI')).data._id, gti._id, 'the room code still leads to the table');
  await h.waitFor('UTS', { timeout: 5000 });
});
