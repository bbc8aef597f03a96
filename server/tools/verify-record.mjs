#!/usr/bin/env node
// Checks the dice of a game record, the file a client keeps of each finished online game (and
// saves from its roll panel), and prints the verdict the client's result card shows:
//
//   node server/tools/verify-record.mjs FILE
//
// It shares no code with the client nor with the server: the record's format and every step of
// the check are those written in server/README.md ("Verifiable dice", "The check"). Exit status:
// 0 verified or checked, 1 failed, 2 not checkable, 3 not checked (no result, or a record that
// does not read), 64 a wrong command line.
import { createHash, createHmac } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const FACES = {
  normal: [1, 2, 3, 4, 5, 6],
  evenRoll: [2, 4, 6],
  oddRoll: [1, 3, 5],
  highRoll: [4, 5, 6],
  lowRoll: [1, 2, 3],
};
const POWER_OF = { evenRoll: 0, oddRoll: 1, highRoll: 2, lowRoll: 3 };
const POWER_KEYS = ['evenPower', 'oddPower', 'highPower', 'lowPower'];
const NO_SEED = Buffer.alloc(16);
const NO_ROLL = Symbol('an own roll nobody asked for');

// ---- derivation -----------------------------------------------------------------------------

const sha256 = (bytes) => createHash('sha256').update(bytes).digest();
const hexOf = (text) => Buffer.from(text, 'hex');
const isHex = (v, digits) => typeof v === 'string' && v.length === digits && /^[0-9a-fA-F]*$/.test(v);

function idBytes(tableId) {
  const id = Buffer.from(tableId, 'utf8');
  return Buffer.concat([Buffer.from([id.length]), id]);
}

function seedBytes(seeds) {
  return seeds.map((s) => (s ? hexOf(s) : NO_SEED));
}

function derive(secret, tableId, seeds, n, rollType) {
  const faces = FACES[rollType];
  const limit = 256 - (256 % faces.length);
  for (let block = 0; ; block++) {
    const counters = Buffer.alloc(8);
    counters.writeUInt32BE(n, 0);
    counters.writeUInt32BE(block, 4);
    const msg = Buffer.concat([Buffer.from([1]), idBytes(tableId), ...seedBytes(seeds), counters]);
    for (const b of createHmac('sha256', secret).update(msg).digest()) if (b < limit) return faces[b % faces.length];
  }
}

function botSeed(secret, tableId, si) {
  const msg = Buffer.concat([Buffer.from([2]), idBytes(tableId), Buffer.from([si])]);
  return createHmac('sha256', secret).update(msg).digest().subarray(0, 16).toString('hex');
}

function withheldSeed(tableId, si, revealed) {
  const msg = Buffer.concat([Buffer.from([3]), idBytes(tableId), Buffer.from([si]), ...seedBytes(revealed)]);
  return sha256(msg).subarray(0, 16).toString('hex');
}

// ---- reading the record ---------------------------------------------------------------------

export class Unreadable extends Error {}

// The record's entries; a torn last line (the device stopped while writing it) is left out.
export function readRecord(text) {
  const lines = text.split('\n');
  if (lines.at(-1) === '') lines.pop();
  const entries = [];
  lines.forEach((line, i) => {
    let value;
    try {
      value = JSON.parse(line);
    } catch {
      if (i === lines.length - 1 && i > 0) return;
      throw new Unreadable(`line ${i + 1}`);
    }
    if (value === null || typeof value !== 'object' || Array.isArray(value)) throw new Unreadable(`line ${i + 1}`);
    if (i === 0) {
      if (value.record !== 'ludo-dice' || value.version !== 1) throw new Unreadable('line 1');
      return;
    }
    entries.push(value);
  });
  if (lines.length === 0) throw new Unreadable('line 1');
  return entries;
}

// A field that is present but not of its type fails the check where it was read.
class BadField extends Error {
  constructor(key, value) {
    super(`"${key}" does not read`);
    this.key = key;
    this.value = value;
  }
}

const short = (v) => {
  const text = JSON.stringify(v) ?? String(v);
  return text.length > 12 ? `${text.slice(0, 11)}…` : text;
};

function field(data, key, kind) {
  if (!data || !(key in data) || data[key] === null) return undefined;
  const v = data[key];
  const ok = {
    int: () => Number.isInteger(v),
    text: () => typeof v === 'string',
    hash: () => isHex(v, 64),
    seed: () => isHex(v, 32),
    list4: () => Array.isArray(v) && v.length === 4,
    ints: () => Array.isArray(v) && v.every(Number.isInteger),
    list: () => Array.isArray(v),
    object: () => typeof v === 'object' && !Array.isArray(v),
  }[kind]();
  if (!ok) throw new BadField(key, v);
  return v;
}

function hexList(data, key, digits) {
  const list = field(data, key, 'list4');
  if (list === undefined) return undefined;
  if (!list.every((h) => h === '' || isHex(h, digits))) throw new BadField(key, list);
  return list.map((h) => h.toLowerCase());
}

// Power counts by seat, of a turn start's "tb_data" or a rejoin's "players".
function powerSnapshot(entries) {
  const seats = new Map();
  for (const e of entries ?? []) {
    if (!e || typeof e !== 'object' || !Number.isInteger(e.si)) continue;
    const counts = POWER_KEYS.map((k) => e[k]);
    if (!counts.every(Number.isInteger)) continue;
    const bought = POWER_KEYS.map((k) => (Number.isInteger(e.powersBought?.[k]) ? e.powersBought[k] : 0));
    seats.set(e.si, { counts, bought });
  }
  return seats;
}

// ---- the check ------------------------------------------------------------------------------

const c8 = (h) => (h ? h.slice(0, 8) : 'none');
const rolls = (m) => `${m} ${m === 1 ? 'roll' : 'rolls'}`;

class Check {
  constructor() {
    this.tableId = null;
    this.diceLess = false;
    this.ownSeat = -1;
    this.protocol = 1;
    this.commit = null;
    this.ownHash = null;
    this.ownSeed = null;
    this.hashes = null;
    this.seeds = null;
    this.withheld = null;
    this.sequence = null;
    this.seen = new Map();
    this.away = false;
    this.everAway = false;
    this.awayFrom = -1;
    this.windows = [];
    this.asked = undefined;
    this.turnDropped = false;
    this.expect = new Map();
    this.drawnOwn = new Set();
    this.snaps = [];
    this.failure = null;
    this.wd = null;
  }

  fail(roll, expected, seen) {
    if (!this.failure) this.failure = { roll, expected, seen };
  }

  rollsSoFar() {
    return this.seen.size;
  }

  maxSeen() {
    return Math.max(-1, ...this.seen.keys());
  }

  ours(id) {
    if (id === undefined) return true;
    if (this.tableId === null) this.tableId = id;
    return id === this.tableId;
  }

  walk(entries) {
    for (const entry of entries) {
      if (this.wd) break;
      try {
        this.step(entry);
      } catch (err) {
        if (!(err instanceof BadField)) throw err;
        this.fail(this.rollsSoFar() + 1, `a readable "${err.key}"`, short(err.value));
      }
    }
  }

  step({ t, en, data }) {
    if (t === 'drop' || t === 'restart') {
      if (!this.away) this.awayFrom = this.maxSeen();
      this.away = true;
      this.everAway = true;
      this.turnDropped = true;
      return;
    }
    if (t === 'out') return this.request(en, data ?? {});
    if (t !== 'in') return;
    data ??= {};
    if (en === 'GTI' || en === 'TAD' || en === 'RJT_GTI') {
      if (!this.ours(field(data, '_id', 'text'))) return;
      if (field(data, 'gameType', 'text') === 'diceLess') this.diceLess = true;
      const si = field(data, 'si', 'int');
      if (si !== undefined && en !== 'TAD') this.ownSeat = si;
      if ((field(data, 'diceProtocol', 'int') ?? 1) >= 2) this.protocol = 2;
      this.pinCommit(field(data, 'diceCommit', 'text'));
      this.pinHashes(hexList(data, 'diceSeedHashes', 64));
      this.pinSeeds(hexList(data, 'diceSeeds', 32), field(data, 'diceWithheld', 'ints') ?? []);
      this.pinSequence(field(data, 'numberSequence', 'ints'));
      if (en === 'RJT_GTI') this.rejoin(data);
    } else if (en === 'DSC') {
      if (this.ours(field(data, 'tbid', 'text'))) this.pinHashes(hexList(data, 'diceSeedHashes', 64));
    } else if (en === 'UTS') {
      this.turnStart(data);
    } else if (en === 'RC') {
      this.rollShown(data);
    } else if (en === 'POWEREMPTY') {
      if (field(data, 'si', 'int') === this.ownSeat) this.asked = undefined;
    } else if (en === 'WD') {
      if (this.ours(field(data, 'tbid', 'text'))) this.wd = data;
    }
  }

  request(en, data) {
    if (en === 'RC') {
      if (field(data, 'si', 'int') === this.ownSeat) this.asked = field(data, 'rollType', 'text');
    } else if (en === 'DSH') {
      this.ownHash = field(data, 'hash', 'hash')?.toLowerCase() ?? null;
      if (!this.commit) this.fail(1, 'the server\'s commitment first', 'yours first');
    } else if (en === 'DSR') {
      this.ownSeed = field(data, 'seed', 'seed')?.toLowerCase() ?? null;
      if (!this.hashes) this.fail(1, 'every commitment before your seed', 'your seed first');
    }
  }

  pinCommit(commit) {
    if (commit === undefined) return;
    if (this.commit === null) this.commit = commit.toLowerCase();
    else if (commit.toLowerCase() !== this.commit) this.fail(1, `commitment ${c8(this.commit)}`, c8(commit.toLowerCase()));
  }

  pinHashes(list) {
    if (list === undefined) return;
    if (this.commit === null) this.fail(1, 'the server\'s commitment first', 'the seats\' first');
    if (this.hashes === null) {
      this.hashes = list;
      if (this.ownHash && this.ownSeat >= 0 && list[this.ownSeat] !== this.ownHash) {
        this.fail(1, `your commitment ${c8(this.ownHash)}`, c8(list[this.ownSeat]));
      }
      return;
    }
    const s = list.findIndex((h, i) => h !== this.hashes[i]);
    if (s >= 0) this.fail(1, `seat ${s + 1}'s commitment ${c8(this.hashes[s])}`, c8(list[s]));
  }

  pinSeeds(list, withheld) {
    if (list === undefined) return;
    if (!withheld.every((si) => si >= 0 && si <= 3)) throw new BadField('diceWithheld', withheld);
    const wh = [...new Set(withheld)].sort();
    if (this.seeds === null) {
      this.seeds = list;
      this.withheld = wh;
      return;
    }
    const s = list.findIndex((z, i) => z !== this.seeds[i]);
    if (s >= 0) this.fail(1, `seat ${s + 1}'s seed ${c8(this.seeds[s])}`, c8(list[s]));
    else if (wh.join() !== this.withheld.join()) this.fail(1, `seeds withheld at ${this.withheld.join(' ') || 'none'}`, wh.join(' ') || 'none');
  }

  pinSequence(list) {
    if (list === undefined) return;
    if (this.sequence === null) {
      this.sequence = list;
      return;
    }
    const j = list.findIndex((v, i) => v !== this.sequence[i]);
    if (j >= 0 || list.length !== this.sequence.length) {
      const at = j >= 0 ? j : Math.min(list.length, this.sequence.length);
      this.fail(at + 1, String(this.sequence[at] ?? 'none'), String(list[at] ?? 'none'));
    }
  }

  sawRoll(n, si, value) {
    if (n === undefined || n < 0) return;
    if (value === undefined) throw new BadField('diceValue', null);
    const prev = this.seen.get(n);
    if (!prev) {
      this.seen.set(n, { si, value });
      return;
    }
    if (prev.value !== value) this.fail(n + 1, String(prev.value), String(value));
    else if (si >= 0 && prev.si >= 0 && prev.si !== si) this.fail(n + 1, `seat ${prev.si + 1}`, `seat ${si + 1}`);
    else if (si >= 0) prev.si = si;
  }

  turnStart(data) {
    const si = field(data, 'si', 'int') ?? -1;
    if (si === this.ownSeat) {
      this.asked = undefined;
      this.turnDropped = false;
    }
    if (this.diceLess) {
      this.sawRoll(field(data, 'sequenceIndex', 'int'), si, field(data, 'diceValue', 'int'));
      return;
    }
    const rn = field(data, 'rn', 'int');
    this.sawRoll(rn, -1, field(data, 'diceValue', 'int'));
    const drawn = field(data, 'drawnRn', 'int');
    if (drawn !== undefined) {
      this.sawRoll(drawn, si, field(data, 'drawnValue', 'int'));
      if (si === this.ownSeat) this.drawnOwn.add(drawn);
    }
    if (rn !== undefined) this.snaps.push({ rn, seats: powerSnapshot(field(data, 'tb_data', 'list')) });
  }

  rollShown(data) {
    const rn = field(data, 'rn', 'int');
    if (rn === undefined) return;
    const si = field(data, 'si', 'int') ?? -1;
    this.sawRoll(rn, si, field(data, 'diceValue', 'int'));
    if (si !== this.ownSeat || rn < 0) return;
    if (this.drawnOwn.has(rn)) this.expect.set(rn, 'normal');
    else if (this.asked !== undefined) this.expect.set(rn, this.asked);
    else if (!this.turnDropped) this.expect.set(rn, NO_ROLL);
    this.asked = undefined;
  }

  rejoin(data) {
    const turn = field(data, 'turn', 'int') ?? -1;
    let last;
    if (this.diceLess) {
      last = field(data, 'sequenceIndex', 'int');
      this.sawRoll(last, turn, field(data, 'uldv', 'int'));
    } else {
      const rn = field(data, 'rn', 'int');
      this.sawRoll(rn, -1, field(data, 'uldv', 'int'));
      const drawn = field(data, 'drawnRn', 'int');
      if (drawn !== undefined) {
        this.sawRoll(drawn, turn, field(data, 'drawnValue', 'int'));
        if (turn === this.ownSeat) this.drawnOwn.add(drawn);
      }
      last = Math.max(rn ?? -1, drawn ?? -1);
      if (rn !== undefined) this.snaps.push({ rn, seats: powerSnapshot(field(data, 'players', 'list')) });
    }
    if (this.away) {
      this.windows.push([this.awayFrom + 1, last ?? -1]);
      this.away = false;
    }
  }

  whileAway(n) {
    return this.windows.some(([lo, hi]) => n >= lo && n <= hi) || (this.away && n > this.awayFrom);
  }

  // The end of the walk: the reveal against everything pinned on the way.
  verdict() {
    if (!this.wd) return { kind: 'unfinished' };
    if (!this.commit) return { kind: 'uncheckable' };
    if (!this.failure && (this.protocol < 2 || !this.hashes)) return { kind: 'uncheckable' };
    if (!this.failure) this.final();
    if (this.failure) return { kind: 'failed', ...this.failure };
    const m = this.log.length;
    return this.everAway ? { kind: 'checked', rolls: m, away: this.awayCount } : { kind: 'verified', rolls: m };
  }

  reveal() {
    const r = this.wd[this.diceLess ? 'sequenceReveal' : 'diceReveal'];
    if (r === undefined || r === null) return this.fail(1, 'the secret revealed', 'none');
    const entryOk = (e) => e && Number.isInteger(e.n) && Number.isInteger(e.si) && typeof e.rollType === 'string'
      && Number.isInteger(e.diceValue) && typeof e.derived === 'boolean';
    if (typeof r !== 'object' || !isHex(r.secret, 64) || !Array.isArray(r.bots) || !r.bots.every(Number.isInteger)
      || !Array.isArray(r.log) || !r.log.every(entryOk)) {
      return this.fail(1, 'a reveal that reads', 'one that does not');
    }
    return r;
  }

  final() {
    const r = this.reveal();
    if (!r) return;
    const secret = hexOf(r.secret);
    const revealedCommit = sha256(secret).toString('hex');
    if (revealedCommit !== this.commit) return this.fail(1, `commitment ${c8(this.commit)}`, c8(revealedCommit));
    if (!this.seeds) return this.fail(1, 'the seats\' seeds', 'none');
    if (!this.checkSeeds(secret, r.bots)) return;
    if (this.diceLess && !this.checkSequence(secret)) return;
    this.log = r.log;
    this.awayCount = 0;
    for (const [i, e] of r.log.entries()) if (!this.checkRoll(secret, r.log, i, e)) return;
    for (const n of [...this.seen.keys()].sort((a, b) => a - b)) {
      if (n >= r.log.length) return this.fail(n + 1, `${this.seen.get(n).value} in the log`, 'none');
    }
  }

  checkSeeds(secret, bots) {
    const revealed = this.seeds.map((z, si) => (this.withheld.includes(si) ? '' : z));
    for (let s = 0; s < 4; s++) {
      const z = this.seeds[s];
      const h = this.hashes[s];
      if (this.withheld.includes(s)) {
        if (s === this.ownSeat) return this.fail(1, 'your seed', 'one derived from the others');
        const d = withheldSeed(this.tableId, s, revealed);
        if (z !== d) return this.fail(1, `seat ${s + 1}'s seed ${c8(d)}`, c8(z));
      } else if (h) {
        const of = z ? sha256(hexOf(z)).toString('hex') : '';
        if (of !== h) return this.fail(1, `seat ${s + 1}'s seed of ${c8(h)}`, z ? `one of ${c8(of)}` : 'none');
      } else if (z) {
        return this.fail(1, `no seed for seat ${s + 1}`, c8(z));
      }
      if (s === this.ownSeat && this.ownSeed && z !== this.ownSeed) return this.fail(1, `your seed ${c8(this.ownSeed)}`, c8(z));
    }
    for (const si of bots) {
      if (si < 0 || si > 3) return this.fail(1, 'a seat', String(si));
      const b = botSeed(secret, this.tableId, si);
      if (this.seeds[si] !== b) return this.fail(1, `seat ${si + 1}'s seed ${c8(b)}`, c8(this.seeds[si]));
    }
    return true;
  }

  checkSequence(secret) {
    if (!this.sequence) return this.fail(1, 'the sequence', 'none');
    for (const [j, v] of this.sequence.entries()) {
      const want = derive(secret, this.tableId, this.seeds, j, 'normal');
      if (v !== want) return this.fail(j + 1, String(want), String(v));
    }
    return true;
  }

  checkRoll(secret, log, i, e) {
    const at = i + 1;
    if (e.n !== i) return this.fail(at, `roll ${at}`, `roll ${e.n + 1}`);
    if (e.si < 0 || e.si > 3) return this.fail(at, 'a seat', String(e.si));
    if (!e.derived) return this.fail(at, 'a derived roll', 'a test value');
    if (!FACES[e.rollType]) return this.fail(at, 'a roll type', e.rollType);
    const v = derive(secret, this.tableId, this.seeds, i, e.rollType);
    const s = this.seen.get(i);
    if (s && s.value !== v) return this.fail(at, String(v), String(s.value));
    if (s && s.si >= 0 && s.si !== e.si) return this.fail(at, `seat ${s.si + 1}`, `seat ${e.si + 1} in the log`);
    if (e.diceValue !== v) return this.fail(at, String(v), `${e.diceValue} in the log`);
    if (e.si === this.ownSeat && !this.diceLess) {
      const x = this.expect.get(i);
      if (x === NO_ROLL) return this.fail(at, 'no roll', 'one');
      if (x !== undefined && x !== e.rollType) return this.fail(at, x, e.rollType);
    } else if (e.rollType !== 'normal' && !this.checkPower(log, i, e)) {
      return false;
    }
    if (!s) {
      if (!this.whileAway(i)) return this.fail(at, `${v} shown`, 'none');
      this.awayCount += 1;
    }
    return true;
  }

  // Another seat's power roll: its count of that power, from the turn start before the roll to
  // the one after it, goes down by its power rolls in between (plus what it bought); a seat that
  // holds none rolls "normal".
  checkPower(log, i, e) {
    const p = POWER_OF[e.rollType];
    const before = this.snaps.findLast((sn) => sn.rn < i && sn.seats.has(e.si));
    if (!before) return true;
    const after = this.snaps.find((sn) => sn.rn >= i && sn.seats.has(e.si));
    const a = before.seats.get(e.si);
    const b = after?.seats.get(e.si);
    const uses = log.filter((x) => x.si === e.si && x.rollType === e.rollType && x.n > before.rn
      && (!after || x.n <= after.rn)).length;
    const bought = b ? b.bought[p] - a.bought[p] : 0;
    if (a.counts[p] + bought < uses) return this.fail(i + 1, 'normal', e.rollType);
    const want = a.counts[p] - uses + bought;
    if (b && b.counts[p] !== want) return this.fail(i + 1, `seat ${e.si + 1}'s ${POWER_KEYS[p]} ${want}`, String(b.counts[p]));
    return true;
  }
}

export function markOf(v) {
  switch (v.kind) {
    case 'verified': return `Dice verified: ${rolls(v.rolls)}`;
    case 'checked': return `Dice checked: ${v.rolls - v.away} of ${rolls(v.rolls)} (${v.away} while away)`;
    case 'failed': return `Dice check failed at roll ${v.roll}: expected ${v.expected}, seen ${v.seen}`;
    case 'uncheckable': return 'Dice not checkable: no commitment from the server';
    case 'unreadable': return `Dice not checked: the record does not read (${v.where})`;
    default: return 'Dice not checked: the record has no result';
  }
}

export function checkRecordText(text) {
  let entries;
  try {
    entries = readRecord(text);
  } catch (err) {
    if (err instanceof Unreadable) return { kind: 'unreadable', where: err.message };
    throw err;
  }
  const check = new Check();
  check.walk(entries);
  return check.verdict();
}

const EXIT = { verified: 0, checked: 0, failed: 1, uncheckable: 2, unfinished: 3, unreadable: 3 };

function main(argv) {
  if (argv.length !== 1 || argv[0].startsWith('-')) {
    process.stderr.write('usage: node server/tools/verify-record.mjs FILE\n');
    return 64;
  }
  let text;
  try {
    text = readFileSync(argv[0], 'utf8');
  } catch (err) {
    process.stderr.write(`verify-record: ${err.message}\n`);
    return 3;
  }
  const verdict = checkRecordText(text);
  process.stdout.write(`${markOf(verdict)}\n`);
  return EXIT[verdict.kind];
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) process.exitCode = main(process.argv.slice(2));
