// A stored table holds its dice secret and the players' seeds: it is kept sealed (AES-256-GCM
// under a key of the server's own), so whoever reads the database or Redis learns nothing of the
// rolls to come and cannot change a table unnoticed. The key is a file readable by its owner only;
// processes that take over each other's tables share it.
import { createCipheriv, createDecipheriv, randomBytes, randomFillSync } from 'node:crypto';
import { chmodSync, existsSync, linkSync, mkdirSync, readFileSync, unlinkSync, writeFileSync } from 'node:fs';
import { dirname } from 'node:path';

const KEY_BYTES = 32;
const IV_BYTES = 12;
const TAG_BYTES = 16;
const IVS_AT_ONCE = 256; // random IVs are drawn this many at a time (a state is sealed at every turn)

function readKey(file) {
  const key = Buffer.from(readFileSync(file, 'utf8').trim(), 'hex');
  if (key.length !== KEY_BYTES) throw new Error(`${file}: not a table state key (64 hex digits)`);
  return key;
}

// The key in `file`, made there (whole, then linked into place, so processes starting together
// end up with one key) when there is none. Without a file the key lives as long as the process.
export function loadOrCreateStateKey(file) {
  if (!file) return randomBytes(KEY_BYTES);
  if (existsSync(file)) return readKey(file);
  mkdirSync(dirname(file), { recursive: true, mode: 0o700 });
  const temp = `${file}.${process.pid}.${randomBytes(4).toString('hex')}`;
  writeFileSync(temp, `${randomBytes(KEY_BYTES).toString('hex')}\n`, { mode: 0o600, flag: 'wx' });
  chmodSync(temp, 0o600);
  try {
    linkSync(temp, file);
  } catch (err) {
    if (err.code !== 'EEXIST') throw err;
  } finally {
    unlinkSync(temp);
  }
  return readKey(file);
}

export class StateSeal {
  constructor(key) {
    this.key = key;
    this.ivs = Buffer.alloc(0);
    this.nextIv = 0;
  }

  // A fresh random IV (never one used before: each is its own slice of random bytes).
  iv() {
    if (this.nextIv >= this.ivs.length) {
      this.ivs = randomFillSync(Buffer.allocUnsafe(IV_BYTES * IVS_AT_ONCE));
      this.nextIv = 0;
    }
    const iv = this.ivs.subarray(this.nextIv, this.nextIv + IV_BYTES);
    this.nextIv += IV_BYTES;
    return iv;
  }

  // `text` sealed for the table `id` (the id is bound in, so one table's record cannot stand in
  // for another's).
  seal(id, text) {
    const iv = this.iv();
    const cipher = createCipheriv('aes-256-gcm', this.key, iv);
    cipher.setAAD(Buffer.from(id, 'utf8'));
    const body = cipher.update(text, 'utf8');
    const last = cipher.final();
    return Buffer.concat([iv, cipher.getAuthTag(), body, last]).toString('base64');
  }

  // The text, or an exception when the record was not sealed with this key for this table.
  open(id, text) {
    const raw = Buffer.from(text, 'base64');
    const decipher = createDecipheriv('aes-256-gcm', this.key, raw.subarray(0, IV_BYTES));
    decipher.setAAD(Buffer.from(id, 'utf8'));
    decipher.setAuthTag(raw.subarray(IV_BYTES, IV_BYTES + TAG_BYTES));
    const body = Buffer.concat([decipher.update(raw.subarray(IV_BYTES + TAG_BYTES)), decipher.final()]);
    return body.toString('utf8');
  }
}
