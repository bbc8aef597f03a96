import { randomInt } from 'node:crypto';

// Roll faces, and values queued by the test-control API, used before a table's own dice
// (lib/fair-dice.js) and before random values (the dice-less sequence).
export const ROLL_FACES = {
  normal: [1, 2, 3, 4, 5, 6],
  evenRoll: [2, 4, 6],
  oddRoll: [1, 3, 5],
  highRoll: [4, 5, 6],
  lowRoll: [1, 2, 3],
};

// The dice power a roll type uses, none for a normal roll.
export const ROLL_POWER = { evenRoll: 'evenPower', oddRoll: 'oddPower', highRoll: 'highPower', lowRoll: 'lowPower' };

export class Dice {
  constructor() {
    this.global = [];
    this.perTable = new Map();
  }

  queue(values, tableId = null) {
    const list = tableId ? (this.perTable.get(tableId) ?? []) : this.global;
    list.push(...values);
    if (tableId) this.perTable.set(tableId, list);
  }

  clear() {
    this.global = [];
    this.perTable.clear();
  }

  forget(tableId) {
    this.perTable.delete(tableId);
  }

  // The next queued value for the table, or undefined when none is queued.
  take(tableId) {
    const own = this.perTable.get(tableId);
    if (own?.length) return own.shift();
    if (this.global.length) return this.global.shift();
    return undefined;
  }

  // A value of the roll type: a queued one, else a random one.
  roll(rollType, tableId) {
    const queued = this.take(tableId);
    if (queued !== undefined) return queued;
    const faces = ROLL_FACES[rollType];
    return faces[randomInt(faces.length)];
  }

}
