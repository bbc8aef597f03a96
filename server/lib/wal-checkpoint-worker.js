// The checkpoint thread of wal-checkpoints.js: a connection of its own to the database that, every
// few hundred milliseconds, copies what the log holds back into the database file (a passive
// checkpoint waits for nobody: the server's connection goes on writing meanwhile). Once the log is
// long and all of it has been copied, a restart checkpoint lets the next write begin the log file
// again; with nothing left to copy it holds the writers back only for a moment.
import { parentPort, workerData } from 'node:worker_threads';
import Database from 'better-sqlite3';

const db = new Database(workerData.file, { fileMustExist: true });
setInterval(() => {
  try {
    const [{ log, checkpointed }] = db.pragma('wal_checkpoint(PASSIVE)');
    if (log >= workerData.restartFrames && checkpointed === log) db.pragma('wal_checkpoint(RESTART)');
  } catch (err) {
    parentPort.postMessage({ error: `checkpoint failed: ${err.message}` });
    process.exit(0);
  }
}, workerData.everyMs);
