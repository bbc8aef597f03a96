// The signing keys of the sandbox services: one Ed25519 key pair each, kept in a PEM file readable
// by its owner only, so receipts and reward tokens signed before a restart still verify after it.
// Without a folder (an in-memory server) the pair lives as long as the process.
import { createPrivateKey, createPublicKey, generateKeyPairSync, randomBytes } from 'node:crypto';
import { chmodSync, existsSync, linkSync, mkdirSync, readFileSync, unlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

function readKeyPair(file) {
  const privateKey = createPrivateKey(readFileSync(file, 'utf8'));
  if (privateKey.asymmetricKeyType !== 'ed25519') throw new Error(`${file}: not an Ed25519 key`);
  return { privateKey, publicKey: createPublicKey(privateKey) };
}

export function loadOrCreateKeyPair(dir, name) {
  if (!dir) return generateKeyPairSync('ed25519');
  const file = join(dir, `${name}.pem`);
  if (existsSync(file)) return readKeyPair(file);
  mkdirSync(dir, { recursive: true, mode: 0o700 });
  const pair = generateKeyPairSync('ed25519');
  // Written whole under another name, then linked into place: processes starting together (a
  // shared folder) all end up with the one key that was linked first, never a half-written file.
  const temp = `${file}.${process.pid}.${randomBytes(4).toString('hex')}`;
  writeFileSync(temp, pair.privateKey.export({ type: 'pkcs8', format: 'pem' }), { mode: 0o600, flag: 'wx' });
  chmodSync(temp, 0o600);
  try {
    linkSync(temp, file);
  } catch (err) {
    if (err.code !== 'EEXIST') throw err;
    return readKeyPair(file);
  } finally {
    unlinkSync(temp);
  }
  return pair;
}
