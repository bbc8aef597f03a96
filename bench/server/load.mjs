#!/usr/bin/env node
// Load run of the reference game server: N simulated players (socket.io-client) seated on M
// tables play whole games at full speed. Reports games per second and the latency from a
// request ("RC", "MUK") to the server's answer for the same seat.
//
//   node bench/server/load.mjs [--players 200] [--tables 50] [--games 1] [--win-score 200]
//                              [--clients K] [--servers N] [--redis] [--spread table|player]
//
// It starts its own server (server/main.js with --sandbox and --test-control on free ports, a
// throw-away database, and the per-connection limits off: a simulated player at zero delays sends
// far more than a person, and all of them come from one address) and uses the server's
// node_modules. The players run in K client processes (default:
// one per 250 players) so that the load client does not measure itself; each client process plays
// at its own fee level, so no table mixes players of two processes. With --servers N (N > 1) it
// starts N server processes sharing a throw-away redis-server; the clients spread over them table
// by table (`--spread table`, the default: the people of one table reach one process) or player
// by player (`--spread player`: most tables then have players on several processes; the servers
// seat players at tables of their own process first, so a few tables may wait for players that
// went elsewhere: the run then times out).
//
// Besides the latency it prints what bounds it on a shared machine: each server's CPU and the
// share of the run its event loop was ready but waited for a core (Linux's schedstat), the client
// processes' own CPU and event-loop delay (what a client's delay adds to its measured latency),
// the commands that crossed Redis, and the load average.
import { mkdtempSync, readFileSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { monitorEventLoopDelay, performance } from 'node:perf_hooks';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { arg, control, num, percentile, require, serverDir, startRedis, startServer, startWorker, stopAll } from './bench-lib.mjs';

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
  // By table: the players of one table reach one process (as a balancer that sends a process the
  // people it seats together would); by player: one after the other over the processes.
  const byTable = arg('spread', 'table') === 'table';
  const at = (i) => urls[(byTable ? Math.floor(i / seats) : i) % urls.length];
  const list = Array.from({ length: players }, (_, i) => new Player(at(i), stats, isMovable));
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
  // Whether this client process was itself the limit: its event-loop delay and its CPU.
  const delay = monitorEventLoopDelay({ resolution: 1 });
  delay.enable();
  const cpuFrom = process.cpuUsage();
  const wallFrom = performance.now();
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
  delay.disable();
  const cpu = process.cpuUsage(cpuFrom);
  const load = { cpu: (cpu.user + cpu.system) / 1000 / (performance.now() - wallFrom), delayP99: delay.percentile(99) / 1e6 };
  stats.stopping = true;
  for (const p of list) p.socket.close();
  process.stdout.write(`${JSON.stringify({ games: won, latencies: stats.latencies, errors: stats.errors, load })}\n`);
}

// ---- the coordinator -------------------------------------------------------------------------

// What crossed Redis in the run: the commands it ran, most first.
async function redisCommands(url) {
  const { createClient } = require('redis');
  const client = await createClient({ url }).connect();
  const info = await client.info('commandstats');
  await client.quit();
  return [...info.matchAll(/cmdstat_([^:]+):calls=(\d+)/g)].map(([, name, calls]) => [name, Number(calls)])
    .sort((a, b) => b[1] - a[1]).slice(0, 8).map(([name, calls]) => `${name} ${calls}`).join(', ');
}

// CPU time a process has used so far (Linux: user and system clock ticks, 100 a second).
function cpuSeconds(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

// Time the process's main thread (the event loop) has spent runnable, waiting for a core: what a
// machine busy with other work costs the server.
function queuedSeconds(pid) {
  return Number(readFileSync(`/proc/${pid}/schedstat`, 'utf8').split(' ')[1]) / 1e9;
}

async function runCoordinator() {
  const PLAYERS = num('players', 200);
  const TABLES = num('tables', 50);
  const GAMES = num('games', 1);
  const WIN_SCORE = num('win-score', 200);
  const SERVERS = num('servers', 1);
  const SPREAD = arg('spread', 'table');
  const SEATS = PLAYERS / TABLES;
  if (SEATS !== 2 && SEATS !== 4) throw new Error('players / tables must be 2 or 4');
  const CLIENTS = Math.min(TABLES, num('clients', Math.max(1, Math.ceil(PLAYERS / 250))));

  const dir = mkdtempSync(join(tmpdir(), 'ludo-bench-'));
  let redis = null;
  const servers = [];
  const workers = [];
  try {
    if (SERVERS > 1 || process.argv.includes('--redis')) redis = await startRedis(dir);
    const limitsOff = { limits: { requestsPerSecond: 0, connectionsPerAddress: 0 } };
    for (let i = 0; i < SERVERS; i++) servers.push(startServer(dir, i, redis ? ['--redis', redis.url] : [], limitsOff));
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
      workers.push(startWorker(fileURLToPath(import.meta.url), ['--urls', urls, '--players', String(tables * SEATS), '--tables', String(tables),
        '--games', String(GAMES), '--boot', String(10 + k), '--spread', SPREAD]));
    }
    for (const w of workers) if ((await w.next()) !== 'ready') throw new Error('a client process failed to sign up');
    const cpuFrom = [...servers, redis].filter(Boolean).map((s) => cpuSeconds(s.child.pid));
    const waitFrom = servers.map((s) => queuedSeconds(s.child.pid));
    const started = performance.now();
    for (const w of workers) w.child.stdin.write('go\n');
    const results = await Promise.all(workers.map(async (w) => JSON.parse(await w.next())));
    const seconds = (performance.now() - started) / 1000;
    const busy = [...servers, redis].filter(Boolean).map((s, i) => (cpuSeconds(s.child.pid) - cpuFrom[i]) / seconds);
    const queued = servers.map((s, i) => (queuedSeconds(s.child.pid) - waitFrom[i]) / seconds);
    const games = results.reduce((n, r) => n + r.games, 0);
    const errors = results.flatMap((r) => r.errors);
    const sorted = Float64Array.from(results.flatMap((r) => r.latencies)).sort();
    const bad = servers.reduce((n, s) => n + s.badRequests(), 0);
    console.log(`players ${PLAYERS}, tables ${TABLES} (${SEATS} seats), games ${games}/${TABLES * GAMES}, win score ${WIN_SCORE}`);
    console.log(`server processes ${SERVERS}${redis ? ` (shared redis, players spread by ${SPREAD})` : ''}, client processes ${CLIENTS}`);
    console.log(`elapsed ${seconds.toFixed(2)} s, ${(games / seconds).toFixed(2)} games/s, ${sorted.length} requests answered`);
    console.log(`latency ms: p50 ${percentile(sorted, 50).toFixed(2)}, p99 ${percentile(sorted, 99).toFixed(2)}, max ${sorted.at(-1)?.toFixed(2)}`);
    console.log(`protocol errors: ${errors.length}${errors.length ? ` (${[...new Set(errors)].slice(0, 5).join('; ')})` : ''}, server bad requests: ${bad}`);
    const pct = (f) => `${Math.round(f * 100)} %`;
    console.log(`CPU: servers ${busy.slice(0, SERVERS).map(pct).join(', ')}${redis ? `, redis ${pct(busy[SERVERS])}` : ''}; `
      + `client processes ${pct(Math.min(...results.map((r) => r.load.cpu)))}-${pct(Math.max(...results.map((r) => r.load.cpu)))}, `
      + `their event-loop delay p99 ${Math.max(...results.map((r) => r.load.delayP99)).toFixed(1)} ms at most`);
    // CPU time per request: unlike the latency, it hardly depends on what else the machine runs.
    const serverCpu = busy.slice(0, SERVERS).reduce((a, b) => a + b, 0) * seconds;
    console.log(`server CPU per request: ${((serverCpu * 1e6) / Math.max(1, sorted.length)).toFixed(0)} µs (all server processes, all threads)`);
    console.log(`servers' event loops ready to run but waiting for a core: ${queued.map(pct).join(', ')} of the time`);
    if (redis) console.log(`redis commands: ${await redisCommands(redis.url)}`);
    console.log(`load average ${loadavg().map((l) => l.toFixed(1)).join(' ')}`);
    process.exitCode = errors.length || bad ? 1 : 0;
  } finally {
    await stopAll({ workers, servers, redis, dir });
  }
}

if (process.argv.includes('--worker')) await runWorker();
else await runCoordinator();
