// The signing keys of the sandbox services: one Ed25519 key pair each, kept in a PEM file readable
// by its owner only, so receipts and reward tokens signed before a restart still verify after it.
// Without a folder (an in-memory server) the pair lives as long as the process.
import { createPrivateKey, createPublicKey, generateKeyPairSync } from 'node:crypto';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export function loadOrCreateKeyPair(dir, name) {
  if (!dir) return generateKeyPairSync('ed25519');
  const file = join(dir, `${name}.pem`);
  if (existsSync(file)) {
    const privateKey = createPrivateKey(readFileSync(file, 'utf8'));
    if (privateKey.asymmetricKeyType !== 'ed25519') throw new Error(`${file}: not an Ed25519 key`);
    return { privateKey, publicKey: createPublicKey(privateKey) };
  }
  mkdirSync(dir, { recursive: true, mode: 0o700 });
  const pair = generateKeyPairSync('ed25519');
  writeFileSync(file, pair.privateKey.export({ type: 'pkcs8', format: 'pem' }), { mode: 0o600, flag: 'wx' });
  chmodSync(file, 0o600);
  return pair;
}
