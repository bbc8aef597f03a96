// Keeps every table's state where the next start of the server finds it: one process keeps it
// in its SQLite database. The state is taken when the table changes (table-state.js) and written,
// sealed, once the loop turn's work is done (KeeperBase), all tables due then in one transaction.
import { decode, encode, markLeft, tableState } from './table-state.js';

const SCHEMA = `
CREATE TABLE IF NOT EXISTS kept_tables (
  id TEXT PRIMARY KEY,
  state TEXT NOT NULL,
  at INTEGER NOT NULL
);`;

// A table is written at most this often: a turn start that comes sooner after the table's last
// write (faster timings than the defaults, where turns start 0.75 s apart at the least; a seat
// that left just before) is written when the time is up, with the table as it is then.
export const KEEP_GAP_MS = 250;

// What both forms share: the states taken, written once the loop turn's work is done (each table
// at most once every KEEP_GAP_MS), all that are due in one go.
export class KeeperBase {
  constructor({ seal, log }) {
    this.seal = seal;
    this.log = log;
    this.pending = new Map(); // id -> table whose state waits to be written
    this.writtenAt = new Map(); // id -> when its state was last written (Date.now())
    this.soon = false; // a write of the due tables is set for the end of this loop turn
    this.timer = null; // ... or for when the next waiting table is due
  }

  // The table as it is now: a turn starts, a seat is taken or freed before the start.
  keep(table) {
    table.kept = tableState(table);
    this.due(table);
  }

  keepNow(table) {
    table.kept = tableState(table);
    this.pending.delete(table.id);
    this.writeNow([table]);
  }

  // A seat left since: the state keeps its turn but not the seat.
  seatLeft(table, si) {
    if (!table.kept) return;
    markLeft(table.kept, si, table.leaveOrder);
    this.due(table);
  }

  due(table) {
    this.pending.set(table.id, table);
    if (this.soon) return;
    this.soon = true;
    setImmediate(() => {
      this.soon = false;
      this.writeDue();
    });
  }

  // The waiting tables whose gap since their last write is over; the others when theirs is.
  writeDue() {
    const now = Date.now();
    const ready = [];
    let next = Infinity;
    for (const t of this.pending.values()) {
      const at = (this.writtenAt.get(t.id) ?? -Infinity) + KEEP_GAP_MS;
      if (at <= now) ready.push(t);
      else next = Math.min(next, at);
    }
    for (const t of ready) this.pending.delete(t.id);
    this.writeNow(ready);
    if (next !== Infinity && !this.timer) {
      this.timer = setTimeout(() => {
        this.timer = null;
        this.writeDue();
      }, next - now);
    }
  }

  // Everything waiting is written now (a stop), or only `table`'s (its end is about to be paid).
  flush(table = null) {
    const tables = table ? [this.pending.get(table.id)].filter(Boolean) : [...this.pending.values()];
    for (const t of tables) this.pending.delete(t.id);
    if (!table) {
      clearTimeout(this.timer);
      this.timer = null;
    }
    this.writeNow(tables);
  }

  writeNow(tables) {
    const live = tables.filter((t) => t.status !== 'finished' && t.kept);
    if (live.length === 0) return;
    const now = Date.now();
    for (const t of live) this.writtenAt.set(t.id, now);
    this.write(live);
  }

  // Nothing more is written of the table.
  done(id) {
    this.pending.delete(id);
    this.writtenAt.delete(id);
  }
}

export class SqliteTableKeeper extends KeeperBase {
  constructor({ store, seal, log }) {
    super({ seal, log });
    this.store = store;
    const db = store.db;
    db.exec(SCHEMA);
    this.q = {
      put: db.prepare('INSERT INTO kept_tables (id, state, at) VALUES (?, ?, ?) ON CONFLICT(id) DO UPDATE SET state = excluded.state, at = excluded.at'),
      del: db.prepare('DELETE FROM kept_tables WHERE id = ?'),
      all: db.prepare('SELECT id, state FROM kept_tables ORDER BY at'),
    };
    this.putAll = db.transaction((rows) => {
      for (const [id, text] of rows) this.q.put.run(id, text, Date.now());
    });
  }

  // fn's changes of coins and of stored tables in one transaction.
  atomically(fn) {
    this.store.db.transaction(fn)();
  }

  write(tables) {
    this.putAll(tables.map((t) => [t.id, this.seal.seal(t.id, encode(t.kept))]));
  }

  // The table ended without a result (nobody left, or it closed): nothing is kept of it.
  forget(table) {
    this.done(table.id);
    this.q.del.run(table.id);
  }

  // The prizes and the end of the stored table in one transaction: a table played on after a
  // restart pays at its own end, never twice.
  settle(table, pay) {
    this.done(table.id);
    this.store.db.transaction(() => {
      pay();
      this.q.del.run(table.id);
    })();
  }

  // Every stored table: { id, state } or { id, error } for one that cannot be read.
  loadAll() {
    return this.q.all.all().map(({ id, state }) => {
      try {
        return { id, state: decode(this.seal.open(id, state)) };
      } catch (err) {
        return { id, error: err.message };
      }
    });
  }
}
