#!/usr/bin/env node
// Load run of the reference game server: N simulated players (socket.io-client) seated on M
// tables play whole games at full speed. Reports games per second and the latency from a
// request ("RC", "MUK") to the server's answer for the same seat.
//
//   node bench/server/load.mjs [--players 200] [--tables 50] [--games 1] [--win-score 200]
//                              [--clients K] [--servers N] [--redis]
//
// It starts its own server (server/main.js with --sandbox and --test-control on free ports, a
// throw-away database, and the per-connection limits off: a simulated player at zero delays sends
// far more than a person, and all of them come from one address) and uses the server's
// node_modules. The players run in K client processes (default:
// one per 250 players) so that the load client does not measure itself; each client process plays
// at its own fee level, so no table mixes players of two processes. With --servers N (N > 1) it
// starts N server processes sharing a throw-away redis-server; the clients spread over them
// player by player, so most tables have players on several processes.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const serverDir = fileURLToPath(new URL('../../server/', import.meta.url));
const require = createRequire(join(serverDir, 'package.json'));

function arg(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 ? process.argv[i + 1] : fallback;
}
const num = (name, fallback) => Number(arg(name, fallback));

// ---- one client process ----------------------------------------------------------------------

class Player {
  constructor(url, stats, isMovable) {
    this.stats = stats;
    this.isMovable = isMovable;
    this.pending = null; // { en, at }
    const { io } = require('socket.io-client');
    this.socket = io(url, { transports: ['websocket'], reconnection: false, forceNew: true });
    this.socket.on('res', (msg) => this.onEvent(msg));
    this.socket.on('disconnect', (why) => {
      if (!this.stats.stopping) this.error(`disconnected: ${why}`);
    });
  }

  send(en, data) {
    this.socket.emit('req', JSON.stringify({ en, data }));
  }

  error(text) {
    this.stats.errors.push(text);
  }

  answered(en) {
    if (this.pending && this.pending.en === en) {
      this.stats.latencies.push(performance.now() - this.pending.at);
      this.pending = null;
    }
  }

  request(en, data) {
    if (this.pending) this.error(`"${en}" sent while "${this.pending.en}" had no answer`);
    this.pending = { en, at: performance.now() };
    this.send(en, data);
  }

  onEvent({ en, data }) {
    switch (en) {
      case 'SP': this.user = data; this.onSignedUp?.(); break;
      case 'GTI': this.seat = data.si; this.tbid = data._id; this.sixes = 0; break;
      case 'UTS':
        this.board = data.tb_data;
        if (data.si !== this.seat) this.sixes = 0;
        else this.request('RC', { si: this.seat, tbid: this.tbid, rollType: 'normal' });
        break;
      case 'RC':
        if (data.si !== this.seat) break;
        this.answered('RC');
        if (!(data.diceValue >= 1 && data.diceValue <= 6)) this.error(`bad dice value ${data.diceValue}`);
        this.sixes = data.diceValue === 6 ? (this.sixes ?? 0) + 1 : 0;
        if (this.sixes === 3) this.sixes = 0; // the third six in a row passes the turn
        else this.moveWith(data.diceValue);
        break;
      case 'MUK':
        if (data.si === this.seat) this.answered('MUK');
        break;
      case 'WD':
        this.pending = null;
        this.onResult?.(data);
        break;
      case 'LT': if (data.LFMM && data.si === this.seat) this.error('removed for missed turns'); break;
      case 'TUT': if (data.si === this.seat) this.error(`turn timed out: seat ${this.seat} table ${this.tbid} pending ${this.pending?.en}`); break;
      case 'WC': case 'ERROR': case 'POWEREMPTY': this.error(`unexpected "${en}"`); break;
      default: break;
    }
  }

  moveWith(dice) {
    const mine = this.board[this.seat].currentTokenPosition;
    const movable = mine.map((p, i) => (this.isMovable(p, dice) ? i : -1)).filter((i) => i >= 0);
    if (movable.length === 0) return; // the server passes the turn by itself
    const token = movable.reduce((a, b) => (mine[b] > mine[a] ? b : a));
    this.request('MUK', { wk: false, diceValue: dice, kukari: token });
  }
}

async function runWorker() {
  const urls = arg('urls').split(',');
  const players = num('players');
  const tables = num('tables');
  const games = num('games');
  const boot = num('boot');
  const seats = players / tables;
  const { isMovable } = await import(join(serverDir, 'lib/board.js'));
  const stats = { latencies: [], errors: [], stopping: false };
  const list = Array.from({ length: players }, (_, i) => new Player(urls[i % urls.length], stats, isMovable));
  await Promise.all(list.map((p) => new Promise((resolve) => {
    p.onSignedUp = resolve;
    p.socket.on('connect', () => p.send('SP', { _id: '', ult: 'guest' }));
  })));
  let won = 0;
  const done = new Promise((resolve) => {
    const playAgain = new Map();
    for (const p of list) {
      p.gamesLeft = games;
      p.onResult = (wd) => {
        if (wd.players[0].si === p.seat) {
          won += 1;
          if (won === tables * games) resolve();
        }
        p.gamesLeft -= 1;
        if (p.gamesLeft > 0) {
          // Tables refill in arrival order; sending a table's people together keeps them together.
          const group = playAgain.get(p.tbid) ?? [];
          group.push(p);
          playAgain.set(p.tbid, group);
          if (group.length === seats) {
            playAgain.delete(p.tbid);
            for (const q of group) q.send('PLAY_GAME', { maxSeat: seats, boot });
          }
        }
      };
    }
  });
  process.stdout.write('ready\n');
  await new Promise((resolve) => createInterface({ input: process.stdin }).once('line', resolve));
  for (let t = 0; t < tables; t++) {
    for (let k = 0; k < seats; k++) list[t * seats + k].send('PLAY_GAME', { maxSeat: seats, boot });
  }
  let timer;
  await Promise.race([done, new Promise((resolve) => {
    timer = setTimeout(() => {
      stats.errors.push('bench timed out');
      resolve();
    }, 300000);
  })]);
  clearTimeout(timer);
  stats.stopping = true;
  for (const p of list) p.socket.close();
  process.stdout.write(`${JSON.stringify({ games: won, latencies: stats.latencies, errors: stats.errors })}\n`);
}

// ---- the coordinator -------------------------------------------------------------------------

function startServer(dir, index, extra) {
  // BENCH_SERVER_NODE_ARGS (say "--cpu-prof --cpu-prof-dir=/tmp/prof") profiles the servers.
  const nodeArgs = (process.env.BENCH_SERVER_NODE_ARGS || '').split(' ').filter(Boolean);
  const config = join(dir, 'bench-config.json');
  writeFileSync(config, JSON.stringify({ limits: { requestsPerSecond: 0, connectionsPerAddress: 0 } }));
  const child = spawn(process.execPath, [...nodeArgs, join(serverDir, 'main.js'), '--sandbox', '--config-port', '0',
    '--socket-port', '0', '--db', join(dir, `bench${index}.db`), '--config', config, '--test-control', ...extra],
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

async function startRedis(dir) {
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

async function control(configPort, route, body) {
  const res = await fetch(`http://127.0.0.1:${configPort}/test/${route}`, { method: 'POST', body: JSON.stringify(body) });
  if (!res.ok) throw new Error(`test/${route}: ${res.status}`);
  return res.json();
}

function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

function startWorker(args) {
  const child = spawn(process.execPath, [fileURLToPath(import.meta.url), '--worker', ...args],
    { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const queue = [];
  const waiters = [];
  lines.on('line', (line) => (waiters.length ? waiters.shift()(line) : queue.push(line)));
  const next = () => new Promise((resolve) => (queue.length ? resolve(queue.shift()) : waiters.push(resolve)));
  return { child, next };
}

async function runCoordinator() {
  const PLAYERS = num('players', 200);
  const TABLES = num('tables', 50);
  const GAMES = num('games', 1);
  const WIN_SCORE = num('win-score', 200);
  const SERVERS = num('servers', 1);
  const SEATS = PLAYERS / TABLES;
  if (SEATS !== 2 && SEATS !== 4) throw new Error('players / tables must be 2 or 4');
  const CLIENTS = Math.min(TABLES, num('clients', Math.max(1, Math.ceil(PLAYERS / 250))));

  const dir = mkdtempSync(join(tmpdir(), 'ludo-bench-'));
  let redis = null;
  const servers = [];
  const workers = [];
  try {
    if (SERVERS > 1 || process.argv.includes('--redis')) redis = await startRedis(dir);
    for (let i = 0; i < SERVERS; i++) servers.push(startServer(dir, i, redis ? ['--redis', redis.url] : []));
    const ports = await Promise.all(servers.map((s) => s.ready));
    // Each client process plays at a fee level of its own.
    const levels = Array.from({ length: CLIENTS }, (_, k) => ({
      _id: `bench${k}`, boot: 10 + k, twoPlayers: 2 * (10 + k), fourPayers: 3 * (10 + k),
    }));
    for (const { configPort } of ports) {
      await control(configPort, 'timing', {
        botWaitMs: 600000, botDelayMs: 0, loadDelayMs: 0, startDelayMs: 0, moveStepMs: 0, moveSettleMs: 0,
        captureDelayMs: 0, captureStepMs: 0, homeDelayMs: 0, passDelayMs: 0, icDelayMs: 0, heartbeatMs: 0,
        turnTimeMs: 30000,
      });
      await control(configPort, 'config', { game: { winScore: WIN_SCORE, bootLevels: levels } });
    }
    const urls = ports.map((p) => `http://127.0.0.1:${p.socketPort}`).join(',');
    for (let k = 0; k < CLIENTS; k++) {
      const tables = Math.floor(TABLES / CLIENTS) + (k < TABLES % CLIENTS ? 1 : 0);
      workers.push(startWorker(['--urls', urls, '--players', String(tables * SEATS), '--tables', String(tables),
        '--games', String(GAMES), '--boot', String(10 + k)]));
    }
    for (const w of workers) if ((await w.next()) !== 'ready') throw new Error('a client process failed to sign up');
    const started = performance.now();
    for (const w of workers) w.child.stdin.write('go\n');
    const results = await Promise.all(workers.map(async (w) => JSON.parse(await w.next())));
    const seconds = (performance.now() - started) / 1000;
    const games = results.reduce((n, r) => n + r.games, 0);
    const errors = results.flatMap((r) => r.errors);
    const sorted = Float64Array.from(results.flatMap((r) => r.latencies)).sort();
    const bad = servers.reduce((n, s) => n + s.badRequests(), 0);
    console.log(`players ${PLAYERS}, tables ${TABLES} (${SEATS} seats), games ${games}/${TABLES * GAMES}, win score ${WIN_SCORE}`);
    console.log(`server processes ${SERVERS}${redis ? ' (shared redis)' : ''}, client processes ${CLIENTS}`);
    console.log(`elapsed ${seconds.toFixed(2)} s, ${(games / seconds).toFixed(2)} games/s, ${sorted.length} requests answered`);
    console.log(`latency ms: p50 ${percentile(sorted, 50).toFixed(2)}, p99 ${percentile(sorted, 99).toFixed(2)}, max ${sorted.at(-1)?.toFixed(2)}`);
    console.log(`protocol errors: ${errors.length}${errors.length ? ` (${[...new Set(errors)].slice(0, 5).join('; ')})` : ''}, server bad requests: ${bad}`);
    process.exitCode = errors.length || bad ? 1 : 0;
  } finally {
    for (const w of workers) w.child.kill('SIGTERM');
    for (const s of servers) {
      s.child.kill('SIGTERM');
      if (s.child.exitCode === null) await new Promise((r) => s.child.once('exit', r));
    }
    if (redis) redis.child.kill('SIGTERM');
    rmSync(dir, { recursive: true, force: true });
  }
}

if (process.argv.includes('--worker')) await runWorker();
else await runCoordinator();
