// A table as plain data, and a table made again from it. The state is taken at every turn start
// (and when seats change before the start), so a later start of the server, or another process,
// plays the table on from the turn that was last stored: that turn begins again, with a fresh
// timer. Rolls are derived from the table's secret, its seeds and the roll's number, so a turn
// played again rolls what it rolled before.
//
// Taking the state is cheap (it runs at every turn start): small parts are copied, the parts that
// no longer change once the game runs (the secret, the seeds, a dice-less sequence) are held as
// they are, and of the roll log, which only grows, only its length is noted. `encode` makes the
// stored text later, once the loop turn's work is done, from the texts of those parts made once.
import { FairDice } from './fair-dice.js';
import { Table } from './table.js';

export const STATE_FORMAT = 1;

const hex = (b) => (b ? b.toString('hex') : null);
const buf = (h) => (h ? Buffer.from(h, 'hex') : null);

function copySeat(seat) {
  return { ...seat, tokens: [...seat.tokens] };
}

// Everything the table holds that the game needs to go on (the chat's per-game counts aside).
export function tableState(t) {
  return {
    id: t.id,
    kind: t.kind,
    maxSeat: t.maxSeat,
    fee: t.fee,
    code: t.code,
    adminId: t.adminId,
    diceLess: t.diceLess,
    quick: t.quick,
    winScore: t.winScore,
    status: t.status,
    lastDice: t.lastDice,
    lastDiceN: t.lastDiceN,
    leaveOrder: [...t.leaveOrder],
    sequence: t.sequence,
    sequenceIndex: t.sequenceIndex,
    seats: [...t.seats.values()].map(copySeat),
    // The turn as it started: its seat, the sixes before it, and the roll drawn at its start
    // after two sixes.
    turn: t.turn ? { seat: t.turn.seat, sixes: t.turn.sixes, drawn: t.turn.drawn ?? null } : null,
    fair: t.fair,
    rolls: t.fair ? t.fair.log.length : 0,
  };
}

// Buffers (the secret, seeds) are kept as { $hex }, everything else as it is.
function toPlain(v) {
  if (Buffer.isBuffer(v)) return { $hex: v.toString('hex') };
  if (Array.isArray(v)) return v.map(toPlain);
  return v;
}

function fromPlain(v) {
  if (v && typeof v === 'object' && !Array.isArray(v) && typeof v.$hex === 'string') return Buffer.from(v.$hex, 'hex');
  if (Array.isArray(v)) return v.map(fromPlain);
  return v;
}

// The dice fields but the log, as JSON members ("secret":...,"seeds":...). Once the seeds are
// fixed they no longer change, so their text is made once per table (it is most of the state).
const diceTexts = new WeakMap(); // FairDice -> { sequenceDerived, text }
function diceFields(fair) {
  const cached = diceTexts.get(fair);
  if (cached && cached.sequenceDerived === fair.sequenceDerived) return cached.text;
  const dice = {};
  for (const [k, v] of Object.entries(fair)) if (k !== 'log' && typeof v !== 'function') dice[k] = toPlain(v);
  const text = JSON.stringify(dice).slice(1, -1);
  if (fair.phase === 'fixed') diceTexts.set(fair, { sequenceDerived: fair.sequenceDerived, text });
  return text;
}

// The first `rolls` entries of the roll log as JSON array members: the log only grows, so the
// text of the entries already written is kept and the new ones are added to it.
const logTexts = new WeakMap(); // FairDice -> { count, text }
function logEntries(fair, rolls) {
  let cached = logTexts.get(fair);
  if (!cached || cached.count > rolls) cached = { count: 0, text: '' };
  const add = fair.log.slice(cached.count, rolls).map((e) => JSON.stringify([e.si, e.rollType, e.diceValue, e.derived ? 1 : 0]));
  if (add.length > 0) cached = { count: rolls, text: cached.text ? `${cached.text},${add.join(',')}` : add.join(',') };
  logTexts.set(fair, cached);
  return cached.text;
}

// A dice-less sequence is fixed once drawn: its text is made once.
const sequenceTexts = new WeakMap(); // sequence array -> its JSON text
function sequenceText(sequence) {
  if (!sequence) return 'null';
  let text = sequenceTexts.get(sequence);
  if (text === undefined) sequenceTexts.set(sequence, (text = JSON.stringify(sequence)));
  return text;
}

// The stored text of a state taken by tableState. Of the dice, every field is kept; the roll log
// as [seat, roll type, value, derived] for each roll, its number being its place.
export function encode(state) {
  const { fair, rolls, seats, sequence, ...rest } = state;
  const head = JSON.stringify({ format: STATE_FORMAT, ...rest, seats: seats.map((s) => ({ ...s, diceSeed: hex(s.diceSeed) })) });
  const dice = fair ? `{${diceFields(fair)},"log":[${logEntries(fair, rolls)}]}` : 'null';
  return `${head.slice(0, -1)},"sequence":${sequenceText(sequence)},"fair":${dice}}`;
}

// A stored text back to a state.
export function decode(text) {
  const s = JSON.parse(text);
  if (s.format !== STATE_FORMAT) throw new Error(`unknown stored table format ${s.format}`);
  s.seats = s.seats.map((seat) => ({ ...seat, diceSeed: buf(seat.diceSeed) }));
  if (s.fair) {
    const fields = {};
    for (const [k, v] of Object.entries(s.fair)) if (k !== 'log') fields[k] = fromPlain(v);
    fields.log = s.fair.log.map(([si, rollType, diceValue, derived], n) => ({ n, si, rollType, diceValue, derived: derived === 1 }));
    s.fair = Object.assign(Object.create(FairDice.prototype), fields);
  }
  return s;
}

// A seat left after the state was taken: the stored state says so too, so the player is not
// seated again by a resume.
export function markLeft(state, si, leaveOrder) {
  const seat = state.seats.find((s) => s.si === si);
  if (seat) seat.left = true;
  state.leaveOrder = [...leaveOrder];
}

// The humans still seated in a state.
export function seatedHumans(state) {
  return state.seats.filter((s) => s.uid && !s.left).map((s) => s.uid);
}

// The table of a decoded state, not started again yet (see Table.resume).
export function restoreTable(hub, s) {
  const t = new Table(hub, {
    id: s.id, kind: s.kind, maxSeat: s.maxSeat, fee: s.fee, code: s.code, adminId: s.adminId,
    diceLess: s.diceLess, quick: s.quick,
  });
  Object.assign(t, {
    sequence: s.sequence,
    winScore: s.winScore,
    status: s.status,
    lastDice: s.lastDice,
    lastDiceN: s.lastDiceN,
    leaveOrder: s.leaveOrder,
    sequenceIndex: s.sequenceIndex,
    seats: new Map(s.seats.map((seat) => [seat.si, seat])),
  });
  if (s.fair) t.fair = s.fair;
  t.resumeFrom = s.turn;
  return t;
}
