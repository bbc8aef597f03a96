// Safe by default: the sandbox only when asked and only on loopback; without it, the real keys or
// no start at all. The server program is started as an operator starts it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { networkInterfaces, tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { LudoServer } from '../lib/server.js';
import { isLoopbackHost } from '../lib/deployment.js';
import { createLogger } from '../lib/log.js';
import { realShopKeys } from './helpers.js';

const MAIN = fileURLToPath(new URL('../main.js', import.meta.url));

// Runs main.js; resolves with { code, out } once it exits, or { ports, child, out } once it listens.
function runMain(t, args) {
  const child = spawn(process.execPath, [MAIN, '--config-port', '0', '--socket-port', '0', ...args],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  t.after(() => { if (child.exitCode === null) child.kill('SIGKILL'); });
  let out = '';
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`neither started nor stopped: ${out}`)), 10000);
    const read = (d) => {
      out += d;
      const m = /config http:\/\/[^:]+:(\d+)\/\S+, socket ws:\/\/[^:]+:(\d+)\//.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ ports: { config: Number(m[1]), socket: Number(m[2]) }, child, out });
      }
    };
    child.stdout.on('data', read);
    child.stderr.on('data', read);
    child.on('exit', (code) => {
      clearTimeout(timer);
      resolve({ code, out });
    });
  });
}

// An address of this machine that is not loopback (a server bound there is reachable from outside).
function outsideAddress() {
  for (const list of Object.values(networkInterfaces())) {
    for (const a of list ?? []) if (a.family === 'IPv4' && !a.internal) return a.address;
  }
  return null;
}

const SANDBOX_ROUTES = [
  ['POST', '/sandbox/store/purchase', 'productId=ludo_coinpack_1&account=victim'],
  ['POST', '/sandbox/store/purchases', 'account=victim'],
  ['POST', '/sandbox/store/finish', 'account=victim&purchaseId=SBX-1'],
  ['POST', '/sandbox/ads/reward', 'unit=sandbox-rewarded-addCoins&account=victim'],
  ['POST', '/sandbox/google/token', 'account=victim@mail.example&aud=sandbox-web-client-id'],
  ['GET', '/sandbox/google/certs', undefined],
];

test('a server started with no flags does not start, and names the keys it lacks', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'ludo-deploy-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const { code, out } = await runMain(t, ['--db', join(dir, 'ludo.db')]);
  assert.equal(code, 1);
  assert.match(out, /cannot start: started without the sandbox \(--sandbox\)/);
  for (const key of ['shop.storePublicKey', 'shop.adsPublicKey', 'identity.jwksUrl']) assert.ok(out.includes(key), key);
});

test('a server configured with the real keys answers no sandbox route', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'ludo-deploy-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const config = join(dir, 'production.json');
  writeFileSync(config, JSON.stringify({
    shop: realShopKeys(),
    identity: { audience: 'web-client-id.apps.example', jwksUrl: 'https://keys.example/oauth2/v3/certs' },
  }));
  const started = await runMain(t, ['--db', join(dir, 'ludo.db'), '--config', config]);
  assert.ok(started.ports, started.out);
  assert.doesNotMatch(started.out, /sandbox on/);
  for (const [method, path, body] of SANDBOX_ROUTES) {
    const res = await fetch(`http://127.0.0.1:${started.ports.config}${path}`, { method, body });
    assert.equal(res.status, 404, `${method} ${path}`);
  }
  started.child.kill('SIGTERM');
});

test('the sandbox does not start on an address others can reach', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'ludo-deploy-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const outside = outsideAddress();
  for (const host of ['0.0.0.0', '::', ...(outside ? [outside] : [])]) {
    const { code, out } = await runMain(t, ['--sandbox', '--host', host, '--db', join(dir, 'ludo.db')]);
    assert.equal(code, 1, host);
    assert.match(out, /cannot start: the sandbox \(--sandbox\) signs .* runs only on a server that listens on loopback/, host);
  }
  // The configuration switching a sandbox service on is held to the same rule.
  const config = join(dir, 'identity-sandbox.json');
  writeFileSync(config, JSON.stringify({ shop: realShopKeys(), identity: { sandbox: true } }));
  const { code } = await runMain(t, ['--host', '0.0.0.0', '--db', join(dir, 'ludo.db'), '--config', config]);
  assert.equal(code, 1);
});

test('start checks: what is missing or unreadable is named; loopback hosts', async () => {
  const start = (overrides, extra = {}) => new LudoServer({ log: createLogger(null, { quiet: true }), overrides, ...extra });
  const keys = realShopKeys();
  assert.throws(() => start({ shop: { storePublicKey: keys.storePublicKey } }),
    (err) => !err.message.includes('storePublicKey') && err.message.includes('adsPublicKey')
      && err.message.includes('jwksUrl') && err.message.includes('are not configured'));
  assert.throws(() => start({ shop: { ...keys, adsPublicKey: 'not a key' }, identity: { jwksUrl: 'https://k.example/certs' } }),
    /shop\.adsPublicKey is not a readable public key/);
  assert.throws(() => start({ shop: keys, identity: { jwksUrl: 'http://keys.example/certs' } }),
    /identity\.jwksUrl must be an https address/);
  // The sandbox's own services cover what they sign; a configured key is used in their place.
  const mixed = start({ sandbox: { enabled: true }, identity: { jwksUrl: 'https://k.example/certs' } });
  assert.equal(mixed.identityProvider, null);
  assert.ok(mixed.sandboxOn);
  await mixed.stop();

  for (const host of ['127.0.0.1', '127.1.2.3', '::1', '[::1]', 'localhost']) assert.ok(isLoopbackHost(host), host);
  for (const host of ['0.0.0.0', '::', '', '192.0.2.7', '::ffff:10.0.0.1', 'example.org', 'localhost.example.org']) {
    assert.ok(!isLoopbackHost(host), host);
  }
});
