// The database's write-ahead log is copied back into the database file by a thread of its own, not
// by the connection that commits; should that thread fail, the connection checkpoints again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Store } from '../lib/store.js';
import { sleep } from './helpers.js';

const newUser = () => ({ coins: 1000 });

function withStore(fn) {
  return async () => {
    const dir = mkdtempSync(join(tmpdir(), 'ludo-wal-'));
    const logged = [];
    const store = new Store(join(dir, 'ludo.db'), newUser, { error: (line) => logged.push(line) });
    try {
      await fn(store, logged);
    } finally {
      store.close();
      rmSync(dir, { recursive: true, force: true });
    }
  };
}

// About 3,000 pages (12 MB) through the log, in one transaction.
const BYTES = 3000 * 4000;
function writeMuch(db) {
  db.exec('CREATE TABLE IF NOT EXISTS filler (v BLOB)');
  const insert = db.prepare('INSERT INTO filler (v) VALUES (?)');
  db.transaction(() => {
    for (let i = 0; i < 3000; i++) insert.run(Buffer.alloc(4000, i));
  })();
}

// The database file grows only as a checkpoint copies the log into it.
const fileSize = (store) => statSync(store.db.name).size;

test('the commits leave the checkpoints to the thread, which copies the log back soon after', withStore(async (store, logged) => {
  writeMuch(store.db);
  assert.ok(fileSize(store) < BYTES, 'the committing connection copied nothing');
  const deadline = Date.now() + 5000;
  while (fileSize(store) < BYTES && Date.now() < deadline) await sleep(50);
  assert.ok(fileSize(store) >= BYTES, `the thread copied the log (${fileSize(store)} bytes)`);
  assert.deepEqual(logged, []);
}));

test('a failed thread gives the checkpoints back to the connection, and says so', withStore(async (store, logged) => {
  await store.checkpoints.worker.terminate(); // as a thread that died
  await sleep(20);
  assert.equal(logged.length, 1);
  assert.match(logged[0], /^database: the checkpoint thread ended \(exit code \d\); checkpoints are made by the server's connection again$/);
  writeMuch(store.db);
  assert.ok(fileSize(store) >= BYTES, 'the commit checkpointed at once');
}));
