// A throw-away redis-server on a free port for the tests of several processes sharing one world.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function redisAvailable() {
  return spawnSync('redis-server', ['--version'], { stdio: 'ignore' }).status === 0;
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.once('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// A certificate authority and a certificate for 127.0.0.1 signed by it, in `dir`.
function makeCertificates(dir) {
  const run = (...args) => execFileSync('openssl', args, { stdio: 'ignore' });
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  run('req', '-x509', ...ec, '-days', '1', '-subj', '/CN=ludo test ca', '-keyout', join(dir, 'ca.key'), '-out', join(dir, 'ca.crt'));
  run('req', ...ec, '-subj', '/CN=127.0.0.1', '-keyout', join(dir, 'redis.key'), '-out', join(dir, 'redis.csr'));
  writeFileSync(join(dir, 'ext'), 'subjectAltName=IP:127.0.0.1\n');
  run('x509', '-req', '-in', join(dir, 'redis.csr'), '-CA', join(dir, 'ca.crt'), '-CAkey', join(dir, 'ca.key'),
    '-CAcreateserial', '-days', '1', '-extfile', join(dir, 'ext'), '-out', join(dir, 'redis.crt'));
}

// Resolves with { url, stop() } once the server accepts connections. tls: TLS only, with a
// certificate of a private authority (its file: `ca`); user: { name, password }, the only user
// (the default user is off).
export async function startRedis({ tls = false, user = null } = {}) {
  let dir = null;
  if (tls) {
    dir = mkdtempSync(join(tmpdir(), 'ludo-redis-tls-'));
    makeCertificates(dir);
  }
  // A free port may be taken by another test between its choice and redis-server's bind: then
  // another one is tried.
  for (let attempt = 1; ; attempt++) {
    const port = await freePort();
    try {
      const child = await spawnRedis(port, { dir, user });
      return running(child, { port, dir, tls, user });
    } catch (err) {
      if (attempt >= 5 || !/already in use/i.test(err.message)) {
        if (dir) rmSync(dir, { recursive: true, force: true });
        throw err;
      }
    }
  }
}

function spawnRedis(port, { dir, user }) {
  const args = ['--bind', '127.0.0.1', '--save', '', '--appendonly', 'no', '--protected-mode', 'yes'];
  if (dir) {
    args.push('--port', '0', '--tls-port', String(port), '--tls-cert-file', join(dir, 'redis.crt'),
      '--tls-key-file', join(dir, 'redis.key'), '--tls-ca-cert-file', join(dir, 'ca.crt'), '--tls-auth-clients', 'no');
  } else {
    args.push('--port', String(port));
  }
  if (user) args.push('--user', 'default', 'off', '--user', user.name, 'on', `>${user.password}`, '~*', '&*', '+@all');
  const child = spawn('redis-server', args, { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let out = '';
    const take = (chunk) => {
      out += chunk;
      if (/Ready to accept connections/.test(out)) resolve(child);
    };
    child.once('exit', (code) => reject(new Error(`redis-server exited (${code}): ${out}`)));
    child.stdout.on('data', take);
    child.stderr.on('data', take);
  });
}

function running(child, { port, dir, tls, user }) {
  child.stderr.resume();
  child.stdout.resume();
  const auth = user ? `${encodeURIComponent(user.name)}:${encodeURIComponent(user.password)}@` : '';
  return {
    url: `${tls ? 'rediss' : 'redis'}://${auth}127.0.0.1:${port}`,
    port,
    ca: dir ? join(dir, 'ca.crt') : null,
    stop: () => new Promise((resolve) => {
      const done = () => {
        if (dir) rmSync(dir, { recursive: true, force: true });
        resolve();
      };
      if (child.exitCode !== null) return done();
      child.once('exit', done);
      child.kill('SIGTERM');
    }),
  };
}
