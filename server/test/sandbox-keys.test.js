// The sandbox signing keys kept in a folder: processes that start together share one key.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const KEYS = new URL('../lib/sandbox/keys.js', import.meta.url).href;

function startOne(dir) {
  const code = `import { loadOrCreateKeyPair } from ${JSON.stringify(KEYS)};
    const { publicKey } = loadOrCreateKeyPair(${JSON.stringify(dir)}, 'store');
    process.stdout.write(publicKey.export({ type: 'spki', format: 'pem' }));`;
  const child = spawn(process.execPath, ['--input-type=module', '-e', code], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let err = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { err += d; });
  return new Promise((resolve) => child.on('exit', (status) => resolve({ status, out, err })));
}

test('processes starting at once with one keys folder all use the one key made first', async (t) => {
  for (let round = 0; round < 3; round++) {
    const dir = join(mkdtempSync(join(tmpdir(), 'ludo-keys-')), 'keys');
    t.after(() => rmSync(dir, { recursive: true, force: true }));
    const runs = await Promise.all(Array.from({ length: 8 }, () => startOne(dir)));
    for (const r of runs) assert.equal(r.status, 0, r.err);
    assert.equal(new Set(runs.map((r) => r.out)).size, 1, 'one public key');
    assert.deepEqual(readdirSync(dir), ['store.pem'], 'no file left behind');
    assert.equal(statSync(join(dir, 'store.pem')).mode & 0o777, 0o600);
  }
});
