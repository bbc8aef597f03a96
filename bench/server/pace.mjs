#!/usr/bin/env node
// Players at the pace of people: N simulated players (socket.io-client) play public four-seat
// tables against the server at its default timings (bots fill the seats nobody takes after
// botWaitMs, as configured), each thinking 1 to 3 s before every roll, every move and every new
// game. After the players have joined and a warm-up, it measures for a window the time from a
// request ("RC", "MUK") to the server's answer for the same seat, and how busy the load
// generator itself was (its event-loop delay and CPU), so a run tells whether the server or the
// generator was the limit.
//
//   node bench/server/pace.mjs [--players 10000] [--servers 1] [--clients K] [--warmup 15]
//                              [--window 30] [--join-rate 1000]
//
// With --servers N (N > 1) N server processes share a throw-away redis-server; every player
// reaches a process of its own drawing (as behind a balancer). The per-connection limits stay at
// their defaults, but the cap of connections per address is off (every player comes from
// loopback).
import { mkdtempSync, readFileSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { join } from 'node:path';
import { monitorEventLoopDelay, performance } from 'node:perf_hooks';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { arg, num, percentile, require, serverDir, startRedis, startServer, startWorker, stopAll } from './bench-lib.mjs';

const think = () => 1000 + Math.random() * 2000;

// ---- one client process ----------------------------------------------------------------------

class Person {
  constructor(url, stats, isMovable) {
    this.stats = stats;
    this.isMovable = isMovable;
    this.pending = null;
    const { io } = require('socket.io-client');
    this.socket = io(url, { transports: ['websocket'], reconnection: false, forceNew: true });
    this.socket.on('res', (msg) => this.onEvent(msg));
    this.socket.on('disconnect', (why) => {
      if (!stats.stopping) stats.errors.push(`disconnected: ${why}`);
    });
  }

  send(en, data) {
    this.socket.emit('req', JSON.stringify({ en, data }));
  }

  later(fn) {
    setTimeout(() => {
      if (!this.stats.stopping) fn();
    }, think());
  }

  request(en, data) {
    this.pending = { en, at: performance.now() };
    this.send(en, data);
  }

  answered(en) {
    if (this.pending?.en !== en) return;
    if (this.stats.measuring) this.stats.latencies.push(performance.now() - this.pending.at);
    this.pending = null;
  }

  play() {
    this.send('PLAY_GAME', { maxSeat: 4, boot: 10 });
  }

  onEvent({ en, data }) {
    switch (en) {
      case 'SP': this.onSignedUp?.(); break;
      case 'GTI': this.seat = data.si; this.tbid = data._id; break;
      case 'UTS': {
        this.board = data.tb_data;
        if (data.si !== this.seat) break;
        const turn = this.turn = {};
        this.later(() => {
          if (this.turn === turn) this.request('RC', { si: this.seat, tbid: this.tbid, rollType: 'normal' });
        });
        break;
      }
      case 'RC':
        if (data.si !== this.seat) break;
        this.answered('RC');
        this.moveLater(data.diceValue);
        break;
      case 'MUK': if (data.si === this.seat) this.answered('MUK'); break;
      case 'TUT': if (data.si === this.seat && this.stats.measuring) this.stats.timeouts += 1; break;
      case 'WD': this.pending = null; this.turn = null; this.stats.games += 1; this.later(() => this.play()); break;
      case 'LT': if (data.LFMM && data.si === this.seat) this.later(() => this.play()); break;
      default: break;
    }
  }

  moveLater(dice) {
    const turn = this.turn;
    const mine = this.board?.[this.seat]?.currentTokenPosition;
    if (!mine) return;
    const movable = mine.map((p, i) => (this.isMovable(p, dice) ? i : -1)).filter((i) => i >= 0);
    if (movable.length === 0) return; // the server passes the turn
    const token = movable.reduce((a, b) => (mine[b] > mine[a] ? b : a));
    this.later(() => {
      if (this.turn === turn) this.request('MUK', { wk: false, diceValue: dice, kukari: token });
    });
  }
}

async function runWorker() {
  const urls = arg('urls').split(',');
  const players = num('players');
  const joinRate = num('join-rate');
  const { isMovable } = await import(join(serverDir, 'lib/board.js'));
  const stats = { latencies: [], errors: [], timeouts: 0, games: 0, measuring: false, stopping: false };
  const lines = createInterface({ input: process.stdin });
  const commands = [];
  const waiters = [];
  lines.on('line', (l) => (waiters.length ? waiters.shift()(l) : commands.push(l)));
  const command = () => new Promise((resolve) => (commands.length ? resolve(commands.shift()) : waiters.push(resolve)));
  process.stdout.write('ready\n');
  await command(); // go: join at the join rate, each signing up and asking for a table
  const list = [];
  const joined = [];
  for (let i = 0; i < players; i++) {
    const p = new Person(urls[Math.floor(Math.random() * urls.length)], stats, isMovable);
    list.push(p);
    joined.push(new Promise((resolve) => {
      p.onSignedUp = () => {
        p.onSignedUp = null;
        p.play();
        resolve();
      };
      p.socket.on('connect', () => p.send('SP', { _id: '', ult: 'guest' }));
      p.socket.on('connect_error', (err) => { stats.errors.push(`connect: ${err.message}`); resolve(); });
    }));
    if (i % 50 === 49) await new Promise((r) => setTimeout(r, (50 / joinRate) * 1000));
  }
  await Promise.all(joined);
  process.stdout.write('joined\n');
  await command(); // measure
  const loop = monitorEventLoopDelay({ resolution: 10 });
  loop.enable();
  const cpu = process.cpuUsage();
  const started = performance.now();
  stats.measuring = true;
  await command(); // report
  stats.measuring = false;
  loop.disable();
  const used = process.cpuUsage(cpu);
  const seconds = (performance.now() - started) / 1000;
  stats.stopping = true;
  const report = {
    latencies: stats.latencies, errors: stats.errors.slice(0, 20), errorCount: stats.errors.length,
    timeouts: stats.timeouts, games: stats.games, loopP99: loop.percentile(99) / 1e6,
    cpu: (used.user + used.system) / 1e6 / seconds,
  };
  process.stdout.write(`${JSON.stringify(report)}\n`);
  for (const p of list) p.socket.close();
  process.exit(0);
}

// ---- the coordinator -------------------------------------------------------------------------

// CPU seconds a process has used so far (Linux).
function cpuSeconds(pid) {
  try {
    const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    return (Number(fields[11]) + Number(fields[12])) / 100;
  } catch {
    return NaN;
  }
}

async function runCoordinator() {
  const PLAYERS = num('players', 10000);
  const SERVERS = num('servers', 1);
  const CLIENTS = num('clients', Math.max(1, Math.ceil(PLAYERS / 2500)));
  const WARMUP = num('warmup', 15);
  const WINDOW = num('window', 30);
  const JOIN_RATE = num('join-rate', 1000);
  const dir = mkdtempSync(join(tmpdir(), 'ludo-pace-'));
  let redis = null;
  const servers = [];
  const workers = [];
  try {
    if (SERVERS > 1) redis = await startRedis(dir);
    const config = { limits: { connectionsPerAddress: 0 } };
    const extra = redis ? ['--redis', redis.url] : [];
    for (let i = 0; i < SERVERS; i++) servers.push(startServer(dir, i, extra, config));
    const ports = await Promise.all(servers.map((s) => s.ready));
    const urls = ports.map((p) => `http://127.0.0.1:${p.socketPort}`).join(',');
    for (let k = 0; k < CLIENTS; k++) {
      const n = Math.floor(PLAYERS / CLIENTS) + (k < PLAYERS % CLIENTS ? 1 : 0);
      workers.push(startWorker(fileURLToPath(import.meta.url), ['--urls', urls, '--players', String(n),
        '--join-rate', String(JOIN_RATE / CLIENTS)]));
    }
    for (const w of workers) if ((await w.next()) !== 'ready') throw new Error('a client process failed to start');
    const joinStart = performance.now();
    for (const w of workers) w.child.stdin.write('go\n');
    for (const w of workers) await w.next();
    const joinSeconds = (performance.now() - joinStart) / 1000;
    await new Promise((r) => setTimeout(r, WARMUP * 1000));
    const before = servers.map((s) => cpuSeconds(s.child.pid));
    const started = performance.now();
    for (const w of workers) w.child.stdin.write('measure\n');
    await new Promise((r) => setTimeout(r, WINDOW * 1000));
    for (const w of workers) w.child.stdin.write('report\n');
    const results = await Promise.all(workers.map(async (w) => JSON.parse(await w.next())));
    const seconds = (performance.now() - started) / 1000;
    const serverCpu = servers.map((s, i) => ((cpuSeconds(s.child.pid) - before[i]) / seconds) * 100);
    const sorted = Float64Array.from(results.flatMap((r) => r.latencies)).sort();
    const errors = results.reduce((n, r) => n + r.errorCount, 0);
    const timeouts = results.reduce((n, r) => n + r.timeouts, 0);
    const loopP99 = Math.max(...results.map((r) => r.loopP99));
    const clientCpu = results.map((r) => r.cpu * 100);
    console.log(`players ${PLAYERS} (joined in ${joinSeconds.toFixed(1)} s), server processes ${SERVERS}${redis ? ' (shared redis)' : ''}, `
      + `client processes ${CLIENTS}, ${cpus().length} cores; warm-up ${WARMUP} s, window ${seconds.toFixed(1)} s`);
    console.log(`requests answered ${sorted.length} (${(sorted.length / seconds).toFixed(0)}/s), games ended ${results.reduce((n, r) => n + r.games, 0)}`);
    console.log(`latency ms: p50 ${percentile(sorted, 50).toFixed(2)}, p99 ${percentile(sorted, 99).toFixed(2)}, max ${sorted.at(-1)?.toFixed(2)}`);
    console.log(`server CPU %: ${serverCpu.map((c) => c.toFixed(0)).join(', ')}`);
    console.log(`load generator: event-loop delay p99 up to ${loopP99.toFixed(1)} ms, CPU % ${Math.min(...clientCpu).toFixed(0)}-${Math.max(...clientCpu).toFixed(0)} per client process`);
    console.log(`own turns timed out: ${timeouts}, errors: ${errors}${errors ? ` (${[...new Set(results.flatMap((r) => r.errors))].slice(0, 3).join('; ')})` : ''}`);
    process.exitCode = errors ? 1 : 0;
  } finally {
    await stopAll({ workers, servers, redis, dir });
  }
}

if (process.argv.includes('--worker')) await runWorker();
else await runCoordinator();
