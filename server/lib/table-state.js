// A table as plain data, and a table made again from it. The state is taken at every turn start
// (and when seats change before the start), so a later start of the server, or another process,
// plays the table on from the turn that was last stored: that turn begins again, with a fresh
// timer. Rolls are derived from the table's secret, its seeds and the roll's number, so a turn
// played again rolls what it rolled before.
import { FairDice } from './fair-dice.js';
import { Table } from './table.js';

export const STATE_FORMAT = 1;

// Buffers (the dice secret, seeds) are kept as hex, everything else as it is.
function replacer(key, value) {
  const raw = this[key];
  return Buffer.isBuffer(raw) ? { $hex: raw.toString('hex') } : value;
}

function reviver(key, value) {
  return value && typeof value === 'object' && typeof value.$hex === 'string' && Object.keys(value).length === 1
    ? Buffer.from(value.$hex, 'hex') : value;
}

// A deep copy in which every Buffer is { $hex }: what is stored.
export function plainCopy(value) {
  return JSON.parse(JSON.stringify(value, replacer));
}

// Back to Buffers.
export function revive(value) {
  return JSON.parse(JSON.stringify(value), reviver);
}

// Everything the table holds that the game needs to go on (the chat's per-game counts aside).
export function tableState(t) {
  return plainCopy({
    format: STATE_FORMAT,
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
    leaveOrder: t.leaveOrder,
    sequence: t.sequence,
    sequenceIndex: t.sequenceIndex,
    seats: [...t.seats.values()],
    // The turn as it started: its seat, the sixes before it, and the roll drawn at its start
    // after two sixes.
    turn: t.turn ? { seat: t.turn.seat, sixes: t.turn.sixes, drawn: t.turn.drawn ?? null } : null,
    fair: t.fair ? { ...t.fair } : null,
  });
}

// A seat left after the state was taken: the stored state says so too, so the player is not
// seated again by a resume.
export function markLeft(state, si, leaveOrder) {
  const seat = state.seats.find((s) => s.si === si);
  if (seat) seat.left = true;
  state.leaveOrder = [...leaveOrder];
}

// The humans still seated in a stored state, and the fee each paid.
export function seatedHumans(state) {
  return state.seats.filter((s) => s.uid && !s.left).map((s) => s.uid);
}

// The table of a stored state, not started again yet (see Table.resume).
export function restoreTable(hub, stored) {
  if (stored.format !== STATE_FORMAT) throw new Error(`stored table ${stored.id}: unknown format ${stored.format}`);
  const s = revive(stored);
  const t = new Table(hub, {
    id: s.id, kind: s.kind, maxSeat: s.maxSeat, fee: s.fee, code: s.code, adminId: s.adminId,
    diceLess: s.diceLess, quick: s.quick, sequence: s.sequence,
  });
  Object.assign(t, {
    winScore: s.winScore,
    status: s.status,
    lastDice: s.lastDice,
    lastDiceN: s.lastDiceN,
    leaveOrder: s.leaveOrder,
    sequenceIndex: s.sequenceIndex,
    seats: new Map(s.seats.map((seat) => [seat.si, seat])),
  });
  if (s.fair) t.fair = Object.assign(Object.create(FairDice.prototype), s.fair);
  t.resumeFrom = s.turn;
  t.kept = stored;
  return t;
}
