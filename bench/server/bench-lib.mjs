// What the server benchmarks share: the server processes (with a throw-away database and, for
// several, a throw-away redis-server), the client processes, arguments and percentiles.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

// BENCH_SERVER_DIR: another checkout's server (a "before" run against the same load).
export const serverDir = process.env.BENCH_SERVER_DIR || fileURLToPath(new URL('../../server/', import.meta.url));
export const require = createRequire(join(serverDir, 'package.json'));

export function arg(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 ? process.argv[i + 1] : fallback;
}
export const num = (name, fallback) => Number(arg(name, fallback));

export function startServer(dir, index, extra, config = {}) {
  // BENCH_SERVER_NODE_ARGS (say "--cpu-prof --cpu-prof-dir=/tmp/prof") profiles the servers.
  const nodeArgs = (process.env.BENCH_SERVER_NODE_ARGS || '').split(' ').filter(Boolean);
  const configFile = join(dir, `bench-config${index}.json`);
  writeFileSync(configFile, JSON.stringify(config));
  // The processes store their tables as they play (sealed with one key, so that they could take
  // each other's over), when the server stores tables at all.
  // BENCH_KEEP_TABLES=0 runs them without (what storing the tables costs).
  const stores = process.env.BENCH_KEEP_TABLES !== '0'
    && readFileSync(join(serverDir, 'lib/options.js'), 'utf8').includes('--state-key');
  const key = stores ? ['--state-key', join(dir, 'table-state.key')] : [];
  const child = spawn(process.execPath, [...nodeArgs, join(serverDir, 'main.js'), '--sandbox', '--config-port', '0',
    '--socket-port', '0', '--db', join(dir, `bench${index}.db`), '--config', configFile, '--test-control', ...key, ...extra],
  { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let badRequests = 0;
  let errors = '';
  child.stderr.on('data', (d) => {
    if (errors.length < 4096) errors += d;
    badRequests += (String(d).match(/bad request/g) || []).length;
    if (process.env.BENCH_VERBOSE) process.stderr.write(d);
  });
  const ready = new Promise((resolve, reject) => {
    child.on('exit', (code) => reject(new Error(`server exited ${code}: ${out}${errors}`)));
    child.stdout.on('data', (d) => {
      out += d;
      const m = /config http:\/\/[^:]+:(\d+)\/\S+, socket ws:\/\/[^:]+:(\d+)\//.exec(out);
      if (m) resolve({ configPort: Number(m[1]), socketPort: Number(m[2]) });
    });
  });
  return { child, ready, badRequests: () => badRequests };
}

export async function startRedis(dir) {
  const { createServer } = await import('node:net');
  const port = await new Promise((resolve) => {
    const srv = createServer().listen(0, '127.0.0.1', () => {
      const p = srv.address().port;
      srv.close(() => resolve(p));
    });
  });
  const child = spawn('redis-server', ['--port', String(port), '--bind', '127.0.0.1', '--save', '',
    '--appendonly', 'no', '--dir', dir], { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`redis-server exited ${code}`)));
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      if (out.includes('Ready to accept connections')) resolve();
    });
  });
  return { child, url: `redis://127.0.0.1:${port}` };
}

export async function control(configPort, route, body) {
  const res = await fetch(`http://127.0.0.1:${configPort}/test/${route}`, { method: 'POST', body: JSON.stringify(body) });
  if (!res.ok) throw new Error(`test/${route}: ${res.status}`);
  return res.json();
}

export function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

// A client process running `script --worker ...args`, which answers in lines.
export function startWorker(script, args) {
  const child = spawn(process.execPath, [script, '--worker', ...args],
    { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const queue = [];
  const waiters = [];
  lines.on('line', (line) => (waiters.length ? waiters.shift()(line) : queue.push(line)));
  const next = () => new Promise((resolve) => (queue.length ? resolve(queue.shift()) : waiters.push(resolve)));
  return { child, next };
}


// Ends a run: the client processes, then each server (waited for, so its database is closed),
// then Redis, and removes the run's folder.
export async function stopAll({ workers, servers, redis, dir }) {
  for (const w of workers) w.child.kill('SIGTERM');
  for (const s of servers) {
    s.child.kill('SIGTERM');
    if (s.child.exitCode === null) await new Promise((r) => s.child.once('exit', r));
  }
  if (redis) redis.child.kill('SIGTERM');
  rmSync(dir, { recursive: true, force: true });
}
