// A server process of a shared world that dies without stopping (SIGKILL): a living process
// settles it, so the fees its running table took come back and its room code is free again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Client, accountTokens } from './helpers.js';
import { redisAvailable, startRedis } from './redis-server.js';

const skip = redisAvailable() ? false : 'redis-server is not installed (scripts/setup installs it)';
const MAIN = fileURLToPath(new URL('../main.js', import.meta.url));

// A server process as operators run it, on free ports, with the server's default timings.
async function serverProcess(t, redisUrl, dir, name) {
  const child = spawn(process.execPath, [MAIN, '--sandbox', '--config-port', '0', '--socket-port', '0', '--host', '127.0.0.1',
    '--db', join(dir, `${name}.db`), '--sandbox-keys', join(dir, 'keys'), '--redis', redisUrl],
  { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { out += d; });
  t.after(() => { if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL'); });
  const socketPort = await new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`${name} exited ${code}: ${out}`)));
    child.stdout.on('data', () => {
      const m = /socket ws:\/\/[^:]+:(\d+)\//.exec(out);
      if (m) resolve(Number(m[1]));
    });
  });
  return { child, url: `http://127.0.0.1:${socketPort}`, output: () => out };
}

test('a process killed mid-game: its players get their fees back and its room code is free again', { skip, timeout: 60000 }, async (t) => {
  const redis = await startRedis();
  const dir = mkdtempSync(join(tmpdir(), 'ludo-crash-'));
  t.after(async () => {
    await redis.stop();
    rmSync(dir, { recursive: true, force: true });
  });
  const one = await serverProcess(t, redis.url, dir, 'one');
  const two = await serverProcess(t, redis.url, dir, 'two');

  const a = await Client.open(one.url);
  const b = await Client.open(two.url);
  t.after(() => { a.close(); b.close(); });
  await a.signUp();
  await b.signUp();
  a.send('CPT', { bv: 10, code: 'CRASH', maxSeat: 2, uid: a.user._id });
  const gti = await a.next('GTI');
  b.send('JFPT', { code: 'crash', uid: b.user._id });
  assert.equal((await b.next('GTI')).data._id, gti.data._id);
  await b.next('UTS', { timeout: 10000 });
  assert.equal((await b.waitFor('UC')).data.coins, 990, 'the fee is taken when the game starts');

  // The table's process dies without a chance to refund anything.
  one.child.kill('SIGKILL');
  const from = b.events.length;
  const back = await b.waitFor('RJTN', { from, timeout: 15000 });
  assert.equal((await b.waitFor('UC', { from: back.index })).data.coins, 1000, 'the fee is back');

  // The creator, whose connection died with the process, signs in on the living one.
  const a2 = await Client.open(two.url);
  t.after(() => a2.close());
  const again = await a2.signUp({ _id: a.user._id, at: accountTokens.get(a.user._id) });
  assert.deepEqual([again.coins, again.tbid], [1000, ''], 'refunded and seated nowhere');
  // The dead process's room code can be taken again.
  a2.send('CPT', { bv: 10, code: 'CRASH', maxSeat: 2, uid: a.user._id });
  assert.equal((await a2.next('GTI')).data.entryFee, 10);
  assert.match(two.output(), /stopped answering; its tables ended and 2 fees were refunded/);
});
