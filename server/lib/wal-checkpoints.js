// The database's checkpoints (copying the write-ahead log back into the database file, with its
// sync) run on a thread of their own: made by the connection that commits, as SQLite does by
// default, one took 4 to 16 ms of the event loop every thousand pages written, and stored tables
// write a page or so at each turn start. Should the thread fail, the connection checkpoints as
// before.
import { Worker } from 'node:worker_threads';

const EVERY_MS = 200;
const RESTART_FRAMES = 1000; // SQLite's own checkpoint interval, in pages

export class WalCheckpoints {
  // db: the better-sqlite3 connection of `file`; onError(message): told when the thread fails.
  constructor(db, file, onError = () => {}) {
    this.db = db;
    db.pragma('wal_autocheckpoint = 0');
    this.worker = new Worker(new URL('./wal-checkpoint-worker.js', import.meta.url), {
      workerData: { file, everyMs: EVERY_MS, restartFrames: RESTART_FRAMES },
    });
    this.worker.unref();
    const fallBack = (why) => {
      if (!this.worker) return;
      this.worker = null;
      if (db.open) db.pragma('wal_autocheckpoint = 1000');
      onError(why);
    };
    this.worker.on('error', (err) => fallBack(err.message));
    this.worker.on('message', (msg) => fallBack(msg.error));
    // The thread ends only when stopped: any other end, with whatever code, is a failure.
    this.worker.on('exit', (code) => fallBack(`the checkpoint thread ended (exit code ${code})`));
  }

  stop() {
    const worker = this.worker;
    this.worker = null;
    worker?.terminate();
  }
}
