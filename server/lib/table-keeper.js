// Keeps every table's state where the next start of the server finds it: one process keeps it
// in its SQLite database. The state is taken when the table changes (table-state.js) and written,
// sealed, once the loop turn's work is done, all tables of that turn in one transaction.
import { decode, encode, markLeft, tableState } from './table-state.js';

const SCHEMA = `
CREATE TABLE IF NOT EXISTS kept_tables (
  id TEXT PRIMARY KEY,
  state TEXT NOT NULL,
  at INTEGER NOT NULL
);`;

// What both forms share: the states taken in this loop turn, written together after it.
export class KeeperBase {
  constructor({ seal, log }) {
    this.seal = seal;
    this.log = log;
    this.pending = new Map(); // id -> table whose state waits to be written
    this.flushing = false;
  }

  // The table as it is now: a turn starts, a seat is taken or freed before the start.
  keep(table) {
    table.kept = tableState(table);
    this.due(table);
  }

  keepNow(table) {
    table.kept = tableState(table);
    this.pending.delete(table.id);
    this.write([table]);
  }

  // A seat left since: the state keeps its turn but not the seat.
  seatLeft(table, si) {
    if (!table.kept) return;
    markLeft(table.kept, si, table.leaveOrder);
    this.due(table);
  }

  due(table) {
    this.pending.set(table.id, table);
    if (this.flushing) return;
    this.flushing = true;
    setImmediate(() => this.flush());
  }

  flush() {
    this.flushing = false;
    const tables = [...this.pending.values()].filter((t) => t.status !== 'finished' && t.kept);
    this.pending.clear();
    if (tables.length > 0) this.write(tables);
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
    this.pending.delete(table.id);
    this.q.del.run(table.id);
  }

  // The prizes and the end of the stored table in one transaction: a table played on after a
  // restart pays at its own end, never twice.
  settle(table, pay) {
    this.pending.delete(table.id);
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
