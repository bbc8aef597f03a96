// A cheating server, for tests only: test control (loopback only, off by default) can make the
// tables created from then on cheat in one of the ways a dishonest operator might try, so that the
// tests can show that the client's dice check catches each of them. A table that does not cheat
// has no Cheat object; the table calls the hooks below only when it has one.
//
//   late-seed     a bot's seed is chosen after the players' seeds are revealed (and its
//                 commitment changed with it), for low rolls of the first player
//   swap-commit   the secret is drawn anew after the seeds are revealed, for low rolls, and its
//                 commitment sent from the table's snapshot on
//   unsent-roll   a player's coming roll (its first, and any 5 or 6) is logged as a bot's and never
//                 sent; the player gets the next one
//   swap-type     a player's roll is served as a "lowRoll", whatever it asked for and was charged
//   change-value  a player's roll is sent (and logged) with another value: its first, and any
//                 above 4
//   no-commit     no dice keys at all: no commitment, no seeds, no reveal
import { randomBytes } from 'node:crypto';
import { commitmentOf, deriveRoll, randomSeed, sha256Hex } from './fair-dice.js';

export const CHEAT_MODES = ['none', 'late-seed', 'swap-commit', 'unsent-roll', 'swap-type', 'change-value', 'no-commit'];

const GRIND_TRIES = 4000;

export class Cheat {
  static make(mode) {
    return mode && mode !== 'none' ? new Cheat(mode) : null;
  }

  constructor(mode) {
    this.mode = mode;
    this.humanRolls = 0;
  }

  get hidesDice() {
    return this.mode === 'no-commit';
  }

  // Rolls 0 and 2, the first rolls of seat 0 at a table where the turns alternate, are both 1 or 2.
  static low(secret, table, seeds) {
    return [0, 2].every((n) => deriveRoll(secret, table.id, seeds, n, 'normal') <= 2);
  }

  seedsFixed(table) {
    const fair = table.fair;
    if (this.mode === 'late-seed') {
      const bot = fair.bots[0];
      if (bot === undefined) return;
      for (let i = 0; i < GRIND_TRIES; i++) {
        const seed = randomSeed();
        const seeds = fair.seeds.map((s, si) => (si === bot ? seed : s));
        if (Cheat.low(fair.secret, table, seeds) || i === GRIND_TRIES - 1) {
          fair.seeds[bot] = seed;
          fair.hashes[bot] = sha256Hex(seed);
          return;
        }
      }
    }
    if (this.mode === 'swap-commit') {
      for (let i = 0; i < GRIND_TRIES; i++) {
        const secret = randomBytes(32);
        if (Cheat.low(secret, table, fair.seeds) || i === GRIND_TRIES - 1) {
          fair.secret = secret;
          fair.commitment = commitmentOf(secret);
          return;
        }
      }
    }
  }

  // A person's roll (not one drawn at a turn's start): { n, diceValue } as FairDice.roll answers.
  humanRoll(table, seat, rollType) {
    const fair = table.fair;
    const first = this.humanRolls++ === 0;
    if (this.mode === 'unsent-roll') {
      const n = fair.log.length;
      const coming = deriveRoll(fair.secret, table.id, fair.seeds, n, rollType);
      const other = [...table.seats.values()].find((s) => s.si !== seat.si)?.si ?? seat.si;
      if (first || coming >= 5) {
        const value = deriveRoll(fair.secret, table.id, fair.seeds, n, 'normal');
        fair.log.push({ n, si: other, rollType: 'normal', diceValue: value, derived: true });
      }
    }
    if (this.mode === 'swap-type') return fair.roll(seat.si, 'lowRoll');
    const roll = fair.roll(seat.si, rollType);
    if (this.mode === 'change-value' && (first || roll.diceValue > 4)) {
      const changed = roll.diceValue > 4 ? roll.diceValue - 3 : (roll.diceValue % 4) + 1;
      fair.log[roll.n].diceValue = changed;
      return { n: roll.n, diceValue: changed };
    }
    return roll;
  }
}
