// Dice anyone can check. A table draws a secret when it is created and shows only its SHA-256
// (the commitment); every seat commits to a seed of its own (its SHA-256) before any seed is
// revealed, and the seeds are revealed only once every commitment is fixed. Roll n of the table is
// HMAC-SHA256(secret, table id, the four seats' seeds, n), read by rejection sampling over the
// faces the roll allows. After the game the secret and the roll log are revealed, so every roll
// can be recomputed by anyone. The byte layout is in server/README.md ("Verifiable dice");
// tests/fixtures/dice_vectors.json holds vectors that the C++ checker and the outside checker
// reproduce too.
import { createHash, createHmac, randomBytes } from 'node:crypto';
import { ROLL_FACES } from './dice.js';

export const SECRET_BYTES = 32;
export const SEED_BYTES = 16;
const NO_SEED = Buffer.alloc(SEED_BYTES);
const ROLL_TAG = 0x01;
const BOT_SEED_TAG = 0x02;
const WITHHELD_SEED_TAG = 0x03;

export function sha256Hex(bytes) {
  return createHash('sha256').update(bytes).digest('hex');
}

export function commitmentOf(secret) {
  return sha256Hex(secret);
}

function tableIdBytes(tableId) {
  const id = Buffer.from(tableId, 'utf8');
  if (id.length > 255) throw new Error('table id longer than 255 bytes');
  return Buffer.concat([Buffer.from([id.length]), id]);
}

function u32(v) {
  const b = Buffer.alloc(4);
  b.writeUInt32BE(v);
  return b;
}

// seeds: four entries in seat order, each a 16-byte Buffer or null for a free seat.
export function rollMessage(tableId, seeds, n, block) {
  return Buffer.concat([Buffer.from([ROLL_TAG]), tableIdBytes(tableId),
    ...seeds.map((s) => s ?? NO_SEED), u32(n), u32(block)]);
}

// The value of roll n with the faces of its roll type. Each byte of the HMAC is a candidate;
// bytes at or above the largest multiple of the face count are skipped, so no face is favoured.
// When all 32 bytes of a block are skipped, the next block (block counter + 1) is read.
export function deriveRoll(secret, tableId, seeds, n, rollType) {
  const faces = ROLL_FACES[rollType];
  const limit = 256 - (256 % faces.length);
  for (let block = 0; ; block++) {
    const mac = createHmac('sha256', secret).update(rollMessage(tableId, seeds, n, block)).digest();
    for (const b of mac) if (b < limit) return faces[b % faces.length];
  }
}

// A bot's seed follows from the secret, so it is fixed with the table's commitment, before any
// other seat's seed exists.
export function botSeed(secret, tableId, si) {
  const msg = Buffer.concat([Buffer.from([BOT_SEED_TAG]), tableIdBytes(tableId), Buffer.from([si])]);
  return createHmac('sha256', secret).update(msg).digest().subarray(0, SEED_BYTES);
}

// The seed of a seat that did not reveal in time, derived publicly from the seeds that were
// revealed (`revealed`: four entries, a Buffer or null for a free seat or one that did not reveal).
export function withheldSeed(tableId, si, revealed) {
  const msg = Buffer.concat([Buffer.from([WITHHELD_SEED_TAG]), tableIdBytes(tableId), Buffer.from([si]),
    ...revealed.map((s) => s ?? NO_SEED)]);
  return createHash('sha256').update(msg).digest().subarray(0, SEED_BYTES);
}

export function randomSeed() {
  return randomBytes(SEED_BYTES);
}

export function seedHex(seed) {
  return seed ? seed.toString('hex') : '';
}

// One table's dice: the secret, each seat's commitment and seed, and the log of every roll.
// Phases: 'commit' (seats commit), 'reveal' (the commitments are announced; seats reveal),
// 'fixed' (every seed is known; rolls may be drawn).
export class FairDice {
  constructor(tableId, { secret = null } = {}) {
    this.tableId = tableId;
    this.secret = secret ?? randomBytes(SECRET_BYTES);
    this.commitment = commitmentOf(this.secret);
    this.phase = 'commit';
    this.hashes = ['', '', '', '']; // each seat's commitment, hex ("" for none)
    this.known = [null, null, null, null]; // seeds the server holds (revealed, a bot's, or drawn)
    this.bots = [];
    this.seeds = null; // fixed by fix()
    this.withheld = [];
    this.log = [];
  }

  // A seat's commitment; `seed` when the server holds the seed already (a bot's, one an older
  // client sent in the clear, or one drawn for a client that sent none). False once the
  // commitments are announced, or when the seat has one.
  commit(si, hashHex, { seed = null, bot = false } = {}) {
    if (this.phase !== 'commit' || this.hashes[si]) return false;
    this.hashes[si] = hashHex.toLowerCase();
    this.known[si] = seed;
    if (bot && !this.bots.includes(si)) this.bots.push(si);
    return true;
  }

  commitBot(si) {
    const seed = botSeed(this.secret, this.tableId, si);
    return this.commit(si, sha256Hex(seed), { seed, bot: true });
  }

  commitKnown(si, seed) {
    return this.commit(si, sha256Hex(seed), { seed });
  }

  // A seat freed before the start takes its commitment with it.
  uncommit(si) {
    if (this.phase !== 'commit') return;
    this.hashes[si] = '';
    this.known[si] = null;
    this.bots = this.bots.filter((b) => b !== si);
  }

  hasCommitted(si) {
    return this.hashes[si] !== '';
  }

  // The commitments are fixed from now on and can be announced.
  announce() {
    if (this.phase === 'commit') this.phase = 'reveal';
  }

  announced() {
    return this.phase !== 'commit';
  }

  // A seat reveals its seed: null when taken, otherwise why not.
  revealSeed(si, seed) {
    if (this.phase !== 'reveal') return 'the seeds are not being revealed now';
    if (!this.hashes[si]) return 'the seat has no commitment';
    if (sha256Hex(seed) !== this.hashes[si]) return 'the seed does not match its commitment';
    this.known[si] = seed;
    return null;
  }

  hasRevealed(si) {
    return this.known[si] !== null;
  }

  // Fixes every seat's seed: a committed seat's revealed seed, or for a seat of `occupied` that
  // did not commit or reveal in time a seed derived from the revealed ones. A free seat has none.
  fix(occupied) {
    if (this.phase === 'fixed') return;
    this.announce();
    const revealed = this.known.map((seed, si) => (this.hashes[si] && seed ? seed : null));
    this.withheld = [0, 1, 2, 3].filter((si) => !revealed[si] && (this.hashes[si] || occupied.includes(si)));
    this.seeds = revealed.map((seed, si) => (this.withheld.includes(si) ? withheldSeed(this.tableId, si, revealed) : seed));
    this.phase = 'fixed';
  }

  fixed() {
    return this.phase === 'fixed';
  }

  // The next roll: a value queued by test control (logged as not derived) or the derived one.
  roll(si, rollType, queued) {
    const n = this.log.length;
    const derived = queued === undefined;
    const diceValue = derived ? deriveRoll(this.secret, this.tableId, this.seeds, n, rollType) : queued;
    this.log.push({ n, si, rollType, diceValue, derived });
    return { n, diceValue };
  }

  // A dice-less table's whole sequence, derived like normal rolls numbered from 0 (values queued
  // by test control come first, and are marked as not derived).
  sequence(length, takeQueued) {
    const values = [];
    this.sequenceDerived = [];
    for (let i = 0; i < length; i++) {
      const queued = takeQueued();
      this.sequenceDerived.push(queued === undefined);
      values.push(queued ?? deriveRoll(this.secret, this.tableId, this.seeds, i, 'normal'));
    }
    return values;
  }

  // A dice-less turn takes value i of the sequence: logged as roll i of that seat.
  useSequence(i, si, diceValue) {
    this.log.push({ n: i, si, rollType: 'normal', diceValue, derived: this.sequenceDerived?.[i] ?? true });
  }

  announcedHashes() {
    return [...this.hashes];
  }

  announcedSeeds() {
    return this.seeds.map(seedHex);
  }

  reveal() {
    return { secret: this.secret.toString('hex'), bots: [...this.bots], log: this.log.map((e) => ({ ...e })) };
  }
}
