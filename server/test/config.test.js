import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inflateSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { GAME_CONFIG_KEYS, PACE_PATH, loadSettings } from '../lib/config.js';
import { parseOptions } from '../lib/options.js';
import { startServer, Client } from './helpers.js';

const MAIN = fileURLToPath(new URL('../main.js', import.meta.url));

// The client's token animations and its local table host are timed by the same file.
test('the default waits are the shared pace, and an operator can still change them', () => {
  const pace = JSON.parse(readFileSync(PACE_PATH, 'utf8'));
  const game = loadSettings().game;
  const ms = (s) => Math.round(s * 1000);
  assert.deepEqual(
    [game.moveStepMs, game.moveSettleMs, game.captureDelayMs, game.captureStepMs, game.homeDelayMs,
      game.botDelayMs, game.passDelayMs, game.loadDelayMs, game.startDelayMs],
    [ms(pace.hop), ms(pace.moveSettle), ms(pace.captureSettle), ms(pace.walkBackCell), ms(pace.homeBurst),
      ms(pace.computerPause), ms(pace.pass), ms(pace.load), ms(pace.start)],
  );
  assert.equal(loadSettings({ overrides: { game: { moveStepMs: 20 } } }).game.moveStepMs, 20);
});

test('configuration reply, remote values and avatars', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());

  const res = await fetch(`${s.base}/ludo/getGameConfig`);
  assert.equal(res.status, 200);
  const cfg = await res.json();
  assert.deepEqual(Object.keys(cfg), GAME_CONFIG_KEYS);
  // A client of version 1.0 goes straight on: no maintenance, no newer version, no forced update.
  assert.equal(cfg.MAINTENANCE_MODE, false);
  assert.ok(parseFloat(cfg.PLAYSTORE_AV) <= 1.0 && parseFloat(cfg.IV) <= 1.0);
  assert.equal(cfg.PLAYSTORE_AFDNV, false);
  assert.ok(Array.isArray(cfg.PONG_TIMER));

  const remote = await (await fetch(`${s.base}/ludo/remoteConfig`)).json();
  const offers = JSON.parse(remote.shop_coin_config);
  assert.deepEqual(offers.map((o) => [o.coins, o.priceType, o.price]), [['5000', 'ads', '4'], ['15000', 'iap', 'ludo_coinpack_1']]);
  const ads = JSON.parse(remote.ad_config);
  assert.deepEqual(Object.keys(ads), ['int_firstAdTime', 'int_interval', 'appId', 'bannerId', 'intIds', 'rvIds']);
  assert.ok(ads.intIds.gameComplete && ads.rvIds.addCoins);

  // The picture address of a user is served by this server as a real PNG.
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  const user = await c.signUp();
  assert.ok(user.pp.startsWith(`${s.base}/avatars/`), user.pp);
  const png = Buffer.from(await (await fetch(user.pp)).arrayBuffer());
  assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  assert.equal(png.readUInt32BE(16), 128);
  const idat = png.indexOf('IDAT');
  const pixels = inflateSync(png.subarray(idat + 4, idat + 4 + png.readUInt32BE(idat - 4)));
  assert.equal(pixels.length, (128 * 4 + 1) * 128);
  assert.equal((await fetch(`${s.base}/avatars/999.png`)).status, 404);
});

test('test control answers only when switched on', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  s.server.options.testControl = false;
  const res = await fetch(`${s.base}/test/tables`);
  assert.equal(res.status, 403);
  s.server.options.testControl = true;
  assert.deepEqual((await (await fetch(`${s.base}/test/tables`)).json()).tables, []);
  assert.equal((await fetch(`${s.base}/test/nothing`, { method: 'POST' })).status, 404);
  await assert.rejects(s.control('dice', { values: [7] }), /dice values/);
});

test('options come from the command line or the environment', () => {
  const env = { LUDO_HOST: '0.0.0.0', LUDO_CONFIG_PORT: '4000', LUDO_DB: '/tmp/x.db', LUDO_TEST_CONTROL: '1', HOME: '/home/u' };
  const fromEnv = parseOptions([], env);
  assert.equal(fromEnv.host, '0.0.0.0');
  assert.equal(fromEnv.configPort, 4000);
  assert.equal(fromEnv.socketPort, 3001);
  assert.equal(fromEnv.testControl, true);
  const fromArgs = parseOptions(['--host', '127.0.0.2', '--socket-port=5001', '--db', 'a.db'], env);
  assert.deepEqual([fromArgs.host, fromArgs.socketPort, fromArgs.db], ['127.0.0.2', 5001, 'a.db']);
  assert.equal(parseOptions([], { HOME: '/home/u' }).db, '/home/u/.local/share/ludo-server/ludo.db');
  assert.throws(() => parseOptions(['--config-port', 'x'], env), /not a port/);
  assert.throws(() => parseOptions(['--bogus'], env), /unknown option/);
});

function runMain(args) {
  const child = spawn(process.execPath, [MAIN, ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', (d) => { out += d; });
  const listening = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no start line: ${out}`)), 8000);
    child.stdout.on('data', () => {
      const m = /config http:\/\/[^:]+:(\d+)\/\S+, socket ws:\/\/[^:]+:(\d+)\/socket\.io\//.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ configPort: Number(m[1]), socketPort: Number(m[2]) });
      }
    });
  });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return { child, listening, exited, output: () => out };
}

test('main.js prints one line when listening, stops cleanly and keeps users across a restart', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'ludo-main-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const db = join(dir, 'server.db');
  const configFile = join(dir, 'config.json');
  writeFileSync(configFile, JSON.stringify({ game: { startCoins: 777 } }));
  const args = ['--sandbox', '--config-port', '0', '--socket-port', '0', '--db', db, '--config', configFile];

  const first = runMain(args);
  const ports = await first.listening;
  assert.equal(first.output().trim().split('\n').length, 1, 'exactly one line at start');
  const cfg = await (await fetch(`http://127.0.0.1:${ports.configPort}/ludo/getGameConfig`)).json();
  assert.equal(cfg.MAINTENANCE_MODE, false);
  const c = await Client.open(`http://127.0.0.1:${ports.socketPort}`);
  const user = await c.signUp();
  assert.equal(user.coins, 777, 'the operator file overrides the defaults');
  c.close();
  first.child.kill('SIGTERM');
  assert.equal(await first.exited, 0);

  const second = runMain(args);
  const again = await second.listening;
  const c2 = await Client.open(`http://127.0.0.1:${again.socketPort}`);
  const back = await c2.signUp({ _id: user._id, ult: 'guest' });
  assert.equal(back._id, user._id);
  assert.equal(back.un, user.un);
  // An operator switches maintenance on in the file; SIGHUP makes the server announce it.
  writeFileSync(configFile, JSON.stringify({ game: { startCoins: 777 }, gameConfig: { MAINTENANCE_MODE: true } }));
  second.child.kill('SIGHUP');
  assert.deepEqual((await c2.next('MAINTENANCE')).data, { flag: true });
  c2.close();
  second.child.kill('SIGINT');
  assert.equal(await second.exited, 0);
});
