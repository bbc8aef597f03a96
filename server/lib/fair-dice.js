// Dice anyone can check. A table draws a secret when it is created and shows only its SHA-256
// (the commitment); every seat brings a seed; roll n of the table is HMAC-SHA256(secret, table id,
// the four seats' seeds, n), read by rejection sampling over the faces the roll allows. After the
// game the secret and the roll log are revealed, so every roll can be recomputed by anyone. The
// byte layout is in server/README.md ("Verifiable dice"); tests/fixtures/dice_vectors.json holds
// vectors that the C++ verifier reproduces too.
import { createHash, createHmac, randomBytes } from 'node:crypto';
import { ROLL_FACES } from './dice.js';

export const SECRET_BYTES = 32;
export const SEED_BYTES = 16;
const NO_SEED = Buffer.alloc(SEED_BYTES);
const ROLL_TAG = 0x01;
const BOT_SEED_TAG = 0x02;

export function commitmentOf(secret) {
  return createHash('sha256').update(secret).digest('hex');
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

// A bot's seed follows from the secret, so the server cannot pick it after seeing the others.
export function botSeed(secret, tableId, si) {
  const msg = Buffer.concat([Buffer.from([BOT_SEED_TAG]), tableIdBytes(tableId), Buffer.from([si])]);
  return createHmac('sha256', secret).update(msg).digest().subarray(0, SEED_BYTES);
}

export function randomSeed() {
  return randomBytes(SEED_BYTES);
}

export function seedHex(seed) {
  return seed ? seed.toString('hex') : '';
}

// One table's dice: the secret, the seeds fixed at the start, and the log of every roll.
export class FairDice {
  constructor(tableId) {
    this.tableId = tableId;
    this.secret = randomBytes(SECRET_BYTES);
    this.commitment = commitmentOf(this.secret);
    this.seeds = null; // fixed by start()
    this.bots = [];
    this.log = [];
  }

  // Fixes the four seats' seeds; a bot's is derived from the secret.
  start(seats) {
    this.bots = [];
    this.seeds = [0, 1, 2, 3].map((si) => {
      const seat = seats.get(si);
      if (!seat) return null;
      if (seat.bot) {
        this.bots.push(si);
        return botSeed(this.secret, this.tableId, si);
      }
      return seat.diceSeed ?? randomSeed();
    });
  }

  started() {
    return this.seeds !== null;
  }

  // The next roll: a value queued by test control (logged as not derived) or the derived one.
  roll(si, rollType, queued) {
    const n = this.log.length;
    const derived = queued === undefined;
    const diceValue = derived ? deriveRoll(this.secret, this.tableId, this.seeds, n, rollType) : queued;
    this.log.push({ n, si, rollType, diceValue, derived });
    return { n, diceValue };
  }

  announcedSeeds() {
    return this.seeds.map(seedHex);
  }

  reveal() {
    return { secret: this.secret.toString('hex'), bots: [...this.bots], log: this.log.map((e) => ({ ...e })) };
  }
}
