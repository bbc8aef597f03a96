#!/usr/bin/env node
// Abuse run of the reference game server: one socket sends 100,000 requests as fast as it can
// while 20 other players send one request every 100 ms each. Reports their reply times and the
// server's resident memory, with the per-connection limits off (as the server was before them)
// and at the server's defaults, one after the other in the same run.
//
//   node bench/server/abuse.mjs [--requests 100000] [--request GETBOOT] [--players 20]
//                               [--only before|after]
//
// Each case starts its own server (server/main.js --sandbox on free loopback ports, a throw-away
// database) and uses the server's node_modules. The abuser runs in a process of its own, so that
// its sending does not hold up the measuring player's own event loop.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';

const serverDir = fileURLToPath(new URL('../../server/', import.meta.url));
const require = createRequire(join(serverDir, 'package.json'));
const { io } = require('socket.io-client');

function arg(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 ? process.argv[i + 1] : fallback;
}
const REQUESTS = Number(arg('requests', 100000));
const REQUEST = arg('request', 'GETBOOT');
const PLAYERS = Number(arg('players', 20));
const PLAYER_EVERY_MS = 100; // 10 requests a second each, inside the rate limit
const TAIL_MS = 2000;

const CASES = {
  before: { label: 'limits off (before)', limits: { requestsPerSecond: 0, maxMessageBytes: 1e6, connectionsPerAddress: 0 } },
  after: { label: 'default limits (after)', limits: {} },
};

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function startServer(dir, limits) {
  const args = [join(serverDir, 'main.js'), '--sandbox', '--config-port', '0', '--socket-port', '0', '--db', join(dir, 'bench.db')];
  writeFileSync(join(dir, 'limits.json'), JSON.stringify({ limits }));
  args.push('--config', join(dir, 'limits.json'));
  const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  child.stderr.on('data', () => {}); // the rate limit's warning lines
  const ready = new Promise((resolve, reject) => {
    child.on('exit', (code) => reject(new Error(`server exited ${code}: ${out}`)));
    child.stdout.on('data', (d) => {
      out += d;
      const m = /socket ws:\/\/[^:]+:(\d+)\//.exec(out);
      if (m) resolve(Number(m[1]));
    });
  });
  return { child, ready };
}

// Resident memory of a process in MB.
function rssMb(pid) {
  const m = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return m ? Number(m[1]) / 1024 : NaN;
}

async function signedIn(url) {
  const socket = io(url, { transports: ['websocket'], reconnection: false, forceNew: true });
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  const sp = new Promise((resolve) => socket.on('res', (m) => m.en === 'SP' && resolve(m.data)));
  socket.emit('req', JSON.stringify({ en: 'SP', data: { _id: '', ult: 'guest' } }));
  await sp;
  return socket;
}

function percentile(sorted, p) {
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))] : NaN;
}

async function runCase({ label, limits }) {
  const dir = mkdtempSync(join(tmpdir(), 'ludo-abuse-'));
  const server = startServer(dir, limits);
  try {
    const url = `http://127.0.0.1:${await server.ready}`;
    const players = await Promise.all(Array.from({ length: PLAYERS }, () => signedIn(url)));

    // Each player: one "MP" every 100 ms (the players spread over the interval), each answer
    // matched to its request in order.
    const latencies = [];
    let measuring = false;
    const ticks = players.map((player, i) => {
      const sentAt = [];
      player.on('res', ({ en }) => {
        if (en !== 'MP') return;
        const at = sentAt.shift();
        if (at && at.measured) latencies.push(performance.now() - at.t);
      });
      const send = () => {
        sentAt.push({ t: performance.now(), measured: measuring });
        player.emit('req', JSON.stringify({ en: 'MP', data: {} }));
      };
      return new Promise((resolve) => setTimeout(() => resolve(setInterval(send, PLAYER_EVERY_MS)),
        (i * PLAYER_EVERY_MS) / PLAYERS));
    });
    const intervals = await Promise.all(ticks);

    await sleep(1000);
    const baseMb = rssMb(server.child.pid);
    let peakMb = baseMb;
    const sampler = setInterval(() => { peakMb = Math.max(peakMb, rssMb(server.child.pid)); }, 10);

    measuring = true;
    const started = performance.now();
    const abuse = await runAbuser(url);
    const floodMs = performance.now() - started;
    await sleep(TAIL_MS);
    measuring = false;
    clearInterval(sampler);
    intervals.forEach(clearInterval);
    await sleep(200);

    const sorted = Float64Array.from(latencies).sort();
    console.log(`${label}:`);
    console.log(`  abuser: ${REQUESTS} "${REQUEST}" sent, ${abuse.answered} answered, ${abuse.warned ? 'warned, ' : ''}`
      + `${abuse.disconnected ? 'disconnected' : 'never disconnected'} after ${(floodMs / 1000).toFixed(2)} s`);
    console.log(`  other players' "MP" replies during the flood and ${TAIL_MS / 1000} s after: ${sorted.length}, `
      + `p50 ${percentile(sorted, 50).toFixed(2)} ms, p99 ${percentile(sorted, 99).toFixed(2)} ms, max ${sorted.at(-1)?.toFixed(2)} ms`);
    console.log(`  server resident memory: ${baseMb.toFixed(0)} MB before, peak ${peakMb.toFixed(0)} MB (+${(peakMb - baseMb).toFixed(0)} MB)`);
    players.forEach((p) => p.close());
  } finally {
    server.child.kill('SIGTERM');
    if (server.child.exitCode === null) await new Promise((r) => server.child.once('exit', r));
    rmSync(dir, { recursive: true, force: true });
  }
}

// The abuser's process: signs in, sends the requests, reports once every one is answered or it
// was disconnected.
async function abuserProcess(url) {
  const abuser = await signedIn(url);
  let answered = 0;
  let warned = false;
  let disconnected = false;
  const finished = new Promise((resolve) => {
    abuser.on('res', ({ en }) => {
      if (en === REQUEST && ++answered === REQUESTS) resolve();
      if (en === 'RATE_LIMIT') warned = true;
    });
    abuser.on('disconnect', () => {
      disconnected = true;
      resolve();
    });
  });
  process.stdout.write('ready\n');
  const text = JSON.stringify({ en: REQUEST, data: {} });
  for (let i = 0; i < REQUESTS; i++) abuser.emit('req', text);
  await finished;
  process.stdout.write(`${JSON.stringify({ answered, warned, disconnected })}\n`);
  abuser.close();
}

function runAbuser(url) {
  const child = spawn(process.execPath, [fileURLToPath(import.meta.url), '--abuser', url, '--requests', String(REQUESTS),
    '--request', REQUEST], { stdio: ['ignore', 'pipe', 'inherit'] });
  let out = '';
  return new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      out += d;
      const last = out.trim().split('\n').at(-1);
      if (last.startsWith('{')) resolve(JSON.parse(last));
    });
    child.on('exit', (code) => { if (code) reject(new Error(`the abuser exited ${code}: ${out}`)); });
  });
}

if (process.argv.includes('--abuser')) {
  await abuserProcess(arg('abuser'));
} else {
  const only = arg('only', null);
  for (const [name, c] of Object.entries(CASES)) if (!only || only === name) await runCase(c);
}
