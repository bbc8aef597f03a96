// Two server instances sharing one Redis (a throw-away redis-server): one game world across
// processes, for the tests of several processes.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createClient } from 'redis';
import { startServer, Client, twoPeople, seatPublic } from './helpers.js';
import { redisAvailable, startRedis } from './redis-server.js';

export const redisSkip = redisAvailable() ? false : 'redis-server is not installed (scripts/setup installs it)';

// options: more options of both servers (a clock).
export async function world(t, game = {}, options = {}) {
  const redis = await startRedis();
  // One folder of sandbox keys, as processes of one deployment share: a Google sign-in token made
  // by one process is good on the other.
  const sandboxKeys = mkdtempSync(join(tmpdir(), 'ludo-keys-'));
  t.after(() => rmSync(sandboxKeys, { recursive: true, force: true }));
  const one = await startServer({ redis: redis.url, game, sandboxKeys, ...options });
  const two = await startServer({ redis: redis.url, game, sandboxKeys, ...options });
  t.after(async () => {
    await one.stop().catch(() => {});
    await two.stop().catch(() => {});
    await redis.stop();
  });
  return { redis, one, two };
}

export async function signedIn(url, fields) {
  const c = await Client.open(url);
  await c.signUp(fields);
  return c;
}

// A person on each process at one public two-seat table that has started.
export async function pairAcross(t, one, two) {
  const { a, b } = await twoPeople(t, one.socketUrl, two.socketUrl);
  await seatPublic(a, b);
  await b.next('UTS');
  return { a, b };
}

// What `read(client)` finds in the shared Redis.
export async function inRedis(redis, read) {
  const r = createClient({ url: redis.url });
  await r.connect();
  try {
    return await read(r);
  } finally {
    await r.close();
  }
}
