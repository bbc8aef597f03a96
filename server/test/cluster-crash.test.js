// Server processes of a shared world that die without stopping (SIGKILL) or stall (SIGSTOP): a
// living process takes their tables over from the last stored turn, the game goes on there and
// pays once, and a stalled owner that wakes after the takeover changes nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Client, accountTokens, sleep } from './helpers.js';
import { redisAvailable, startRedis } from './redis-server.js';
import { inRedis } from './world.js';
import { deriveRoll } from '../lib/fair-dice.js';

const skip = redisAvailable() ? false : 'redis-server is not installed (scripts/setup installs it)';
const MAIN = fileURLToPath(new URL('../main.js', import.meta.url));

// A server process as operators run it, on free ports, with the server's default timings.
async function serverProcess(t, redisUrl, dir, name) {
  const child = spawn(process.execPath, [MAIN, '--sandbox', '--config-port', '0', '--socket-port', '0', '--host', '127.0.0.1',
    '--db', join(dir, `${name}.db`), '--sandbox-keys', join(dir, 'keys'), '--redis', redisUrl, '--test-control'],
  { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { out += d; });
  t.after(() => { if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL'); });
  const [configPort, socketPort] = await new Promise((resolve, reject) => {
    child.once('exit', (code) => reject(new Error(`${name} exited ${code}: ${out}`)));
    child.stdout.on('data', () => {
      const m = /config http:\/\/[^:]+:(\d+)\/\S+, socket ws:\/\/[^:]+:(\d+)\//.exec(out);
      if (m) resolve([Number(m[1]), Number(m[2])]);
    });
  });
  const control = async (route, body) => {
    const res = await fetch(`http://127.0.0.1:${configPort}/test/${route}`, { method: 'POST', body: JSON.stringify(body) });
    return res.json();
  };
  return { child, url: `http://127.0.0.1:${socketPort}`, control, output: () => out };
}

// Two processes, a private table made by `a` on the first and joined by `b` on the second.
async function tableAcross(t, code) {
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
  a.send('CPT', { bv: 10, code, maxSeat: 2, uid: a.user._id });
  const gti = await a.next('GTI');
  b.send('JFPT', { code: code.toLowerCase(), uid: b.user._id });
  assert.equal((await b.next('GTI')).data._id, gti.data._id);
  const first = await b.next('UTS', { timeout: 10000 });
  assert.equal((await b.waitFor('UC')).data.coins, 990, 'the fee is taken when the game starts');
  return { redis, one, two, a, b, tbid: gti.data._id, seatA: gti.data.si, first, commit: gti.data.diceCommit };
}

const coinsOf = (redis, ...uids) => inRedis(redis, (r) => Promise.all(uids.map((u) => r.hGet(`ludo:user:${u}`, 'coins'))))
  .then((v) => v.map(Number));

test('a process killed mid-game: the other takes its table over and the game goes on to its result, paid once', { skip, timeout: 60000 }, async (t) => {
  const { redis, one, two, a, b, tbid, seatA, first, commit } = await tableAcross(t, 'CRASH');
  // A roll at the first turn, then the table's process dies without a chance to store anything
  // more: the turn stored at its start begins again on the other process.
  a.send('RC', { si: seatA, tbid, rollType: 'normal' });
  const roll = (await b.next('RC')).data;
  one.child.kill('SIGKILL');
  const from = b.events.length;
  const resumed = await b.waitFor('UTS', { from, timeout: 15000 });
  assert.deepEqual([resumed.data.si, resumed.data.tb_data], [first.data.si, first.data.tb_data], 'the stored turn starts again');
  assert.ok(!b.names(from).includes('RJTN'), 'nobody is sent to the lobby');
  assert.match(two.output(), /1 of its tables go on here, 0 fees were refunded/);

  // The creator, whose connection died with the process, signs in on the living one and rejoins.
  const a2 = await Client.open(two.url);
  t.after(() => a2.close());
  const again = await a2.signUp({ _id: a.user._id, at: accountTokens.get(a.user._id) });
  assert.deepEqual([again.coins, again.tbid], [990, tbid], 'still seated, no fee refunded');
  a2.send('RJT', { fromPlay: false });
  const rj = (await a2.next('RJT_GTI')).data;
  assert.deepEqual([rj.si, rj.turn, rj.rn], [seatA, seatA, first.data.rn]);
  // Both play on; the roll made again is the roll made before: the dice are derived from the
  // table's secret, its seeds and the roll's number.
  a2.tbid = tbid;
  b.tbid = tbid;
  a2.positions = rj.players;
  a2.autoplay(seatA);
  b.autoplay(b.user.seat ?? (seatA === 0 ? 2 : 0));
  a2.send('RC', { si: seatA, tbid, rollType: 'normal' });
  const again2 = (await a2.next('RC')).data;
  assert.deepEqual([again2.rn, again2.diceValue], [roll.rn, roll.diceValue]);

  // The end: the creator one step from home wins with the next roll of 1.
  await two.control('tokens', { tbid, si: seatA, positions: [56, 57, 57, 57] });
  await two.control('dice', { tbid, values: [1, 1, 1, 1] });
  const wd = (await a2.next('WD', { timeout: 30000 })).data;
  assert.equal(wd.players[0].si, seatA);
  // The reveal holds the secret that the commitment named before the takeover, every derived roll
  // follows from it, the rolls seen on either process are the log's, and the stored turn's roll
  // is in it once.
  const { secret, log } = wd.diceReveal;
  assert.equal(createHash('sha256').update(Buffer.from(secret, 'hex')).digest('hex'), commit);
  const seeds = rj.diceSeeds.map((h) => (h ? Buffer.from(h, 'hex') : null));
  for (const e of log.filter((x) => x.derived)) {
    assert.equal(deriveRoll(Buffer.from(secret, 'hex'), tbid, seeds, e.n, e.rollType), e.diceValue, `roll ${e.n}`);
  }
  for (const r of [roll, again2]) assert.equal(log[r.rn].diceValue, r.diceValue, `roll ${r.rn} as shown`);
  assert.equal(log.filter((e) => e.n === roll.rn).length, 1);
  await sleep(200);
  assert.deepEqual(await coinsOf(redis, a.user._id, b.user._id), [1010, 990], 'the prize is paid once, no fee refunded');
  assert.equal(await inRedis(redis, (r) => r.exists(`ludo:table:${tbid}`)), 0, 'nothing is kept of the table');
});

test('a stalled owner that wakes after the takeover changes nothing', { skip, timeout: 60000 }, async (t) => {
  const { redis, one, two, a, b, tbid, seatA } = await tableAcross(t, 'STALL');
  one.child.kill('SIGSTOP');
  const from = b.events.length;
  await b.waitFor('UTS', { from, timeout: 15000 });
  const record = () => inRedis(redis, (r) => Promise.all([r.hGetAll(`ludo:table:${tbid}`), r.hGet(`ludo:user:${a.user._id}`, 'coins'),
    r.hGet(`ludo:user:${b.user._id}`, 'coins')]));
  const before = await record();
  assert.equal(before[0].version, '2');
  // While it is stopped its player rolls; it reads the roll when it wakes, but it no longer holds
  // its lease: it learns at its renewal that its table went on elsewhere, and drops it.
  a.send('RC', { si: seatA, tbid, rollType: 'normal' });
  const woke = b.events.length;
  one.child.kill('SIGCONT');
  await sleep(2500);
  assert.deepEqual(await record(), before, 'the woken process wrote nothing');
  assert.ok(!b.events.slice(woke).some((e) => e.en === 'RC' && e.data.si === seatA), 'and sent nothing to the players');
  assert.match(one.output(), /missed its lease and was settled by another/);
  const { tables } = await two.control('tables', {});
  assert.deepEqual(tables.map((x) => [x._id, x.status]), [[tbid, 'running']], 'the table plays on on process 2');
});
