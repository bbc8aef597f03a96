#!/usr/bin/env node
// Load run of the reference game server: N simulated players (socket.io-client) seated on M
// tables play whole games at full speed. Reports games per second and the latency from a
// request ("RC", "MUK") to the server's answer for the same seat.
//
//   node bench/server/load.mjs [--players 200] [--tables 50] [--games 1] [--win-score 200]
//
// It starts its own server (server/main.js with --test-control on free ports and a throw-away
// database) and uses the server's node_modules.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';

const serverDir = fileURLToPath(new URL('../../server/', import.meta.url));
const require = createRequire(join(serverDir, 'package.json'));
const { io } = require('socket.io-client');
const { isMovable } = await import(join(serverDir, 'lib/board.js'));

function arg(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 ? Number(process.argv[i + 1]) : fallback;
}
const PLAYERS = arg('players', 200);
const TABLES = arg('tables', 50);
const GAMES = arg('games', 1);
const WIN_SCORE = arg('win-score', 200);
const SEATS = PLAYERS / TABLES;
if (SEATS !== 2 && SEATS !== 4) throw new Error('players / tables must be 2 or 4');

function startServer(dir) {
  const child = spawn(process.execPath, [join(serverDir, 'main.js'), '--config-port', '0', '--socket-port', '0',
    '--db', join(dir, 'bench.db'), '--test-control'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  let badRequests = 0;
  child.stderr.on('data', (d) => {
    badRequests += (String(d).match(/bad request/g) || []).length;
    if (process.env.BENCH_VERBOSE) process.stderr.write(d);
  });
  const ready = new Promise((resolve, reject) => {
    child.on('exit', (code) => reject(new Error(`server exited ${code}: ${out}`)));
    child.stdout.on('data', (d) => {
      out += d;
      const m = /config http:\/\/[^:]+:(\d+)\/\S+, socket ws:\/\/[^:]+:(\d+)\//.exec(out);
      if (m) resolve({ configPort: Number(m[1]), socketPort: Number(m[2]) });
    });
  });
  return { child, ready, badRequests: () => badRequests };
}

async function control(configPort, route, body) {
  const res = await fetch(`http://127.0.0.1:${configPort}/test/${route}`, { method: 'POST', body: JSON.stringify(body) });
  if (!res.ok) throw new Error(`test/${route}: ${res.status}`);
  return res.json();
}

class Player {
  constructor(url, stats) {
    this.stats = stats;
    this.pending = null; // { en, at }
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
    const movable = mine.map((p, i) => (isMovable(p, dice) ? i : -1)).filter((i) => i >= 0);
    if (movable.length === 0) return; // the server passes the turn by itself
    const token = movable.reduce((a, b) => (mine[b] > mine[a] ? b : a));
    this.request('MUK', { wk: false, diceValue: dice, kukari: token });
  }
}

function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

const dir = mkdtempSync(join(tmpdir(), 'ludo-bench-'));
const server = startServer(dir);
const stats = { latencies: [], errors: [], stopping: false };
try {
  const { configPort, socketPort } = await server.ready;
  await control(configPort, 'timing', {
    botWaitMs: 600000, botDelayMs: 0, loadDelayMs: 0, startDelayMs: 0, moveStepMs: 0, moveSettleMs: 0,
    captureDelayMs: 0, passDelayMs: 0, icDelayMs: 0, heartbeatMs: 0, turnTimeMs: 30000,
  });
  await control(configPort, 'config', { game: { winScore: WIN_SCORE } });

  const url = `http://127.0.0.1:${socketPort}`;
  const players = Array.from({ length: PLAYERS }, () => new Player(url, stats));
  await Promise.all(players.map((p) => new Promise((resolve) => {
    p.onSignedUp = resolve;
    p.socket.on('connect', () => p.send('SP', { _id: '', ult: 'guest' }));
  })));

  let games = 0;
  const totalGames = TABLES * GAMES;
  const started = performance.now();
  const done = new Promise((resolve) => {
    const playAgain = new Map();
    for (const p of players) {
      p.gamesLeft = GAMES;
      p.onResult = (wd) => {
        if (wd.players[0].si === p.seat) {
          games += 1;
          if (games === totalGames) resolve();
        }
        p.gamesLeft -= 1;
        if (p.gamesLeft > 0) {
          // Tables refill in arrival order; a short stagger keeps each table's people together.
          const key = p.tbid;
          const group = playAgain.get(key) ?? [];
          group.push(p);
          playAgain.set(key, group);
          if (group.length === SEATS) {
            playAgain.delete(key);
            for (const q of group) q.send('PLAY_GAME', { maxSeat: SEATS, boot: 10 });
          }
        }
      };
    }
  });
  // Seat the players table by table.
  for (let t = 0; t < TABLES; t++) {
    for (let k = 0; k < SEATS; k++) players[t * SEATS + k].send('PLAY_GAME', { maxSeat: SEATS, boot: 10 });
  }
  let timer;
  const timedOut = new Promise((resolve) => {
    timer = setTimeout(() => {
      stats.errors.push('bench timed out');
      resolve();
    }, 300000);
  });
  await Promise.race([done, timedOut]);
  clearTimeout(timer);
  const seconds = (performance.now() - started) / 1000;
  const sorted = [...stats.latencies].sort((a, b) => a - b);
  stats.stopping = true;
  for (const p of players) p.socket.close();
  console.log(`players ${PLAYERS}, tables ${TABLES} (${SEATS} seats), games ${games}/${totalGames}, win score ${WIN_SCORE}`);
  console.log(`elapsed ${seconds.toFixed(2)} s, ${(games / seconds).toFixed(2)} games/s, ${sorted.length} requests answered`);
  console.log(`latency ms: p50 ${percentile(sorted, 50).toFixed(2)}, p99 ${percentile(sorted, 99).toFixed(2)}, max ${sorted.at(-1)?.toFixed(2)}`);
  console.log(`protocol errors: ${stats.errors.length}${stats.errors.length ? ` (${[...new Set(stats.errors)].slice(0, 5).join('; ')})` : ''}, server bad requests: ${server.badRequests()}`);
  process.exitCode = stats.errors.length || server.badRequests() ? 1 : 0;
} finally {
  server.child.kill('SIGTERM');
  await new Promise((r) => server.child.once('exit', r));
  rmSync(dir, { recursive: true, force: true });
}
