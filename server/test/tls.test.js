import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync, readFileSync } from 'node:fs';
import { get } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { io as connect } from 'socket.io-client';
import { startServer } from './helpers.js';

// A certificate authority of the test's own and a server certificate for 127.0.0.1 signed by it.
function makeCertificates(dir) {
  const ssl = (...args) => execFileSync('openssl', args, { cwd: dir, stdio: 'pipe' });
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  ssl('req', '-x509', ...ec, '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '2', '-subj', '/CN=Ludo test CA');
  ssl('req', ...ec, '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=localhost');
  writeFileSync(join(dir, 'ext.cnf'), 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n');
  ssl('x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial',
    '-out', 'server.pem', '-days', '2', '-extfile', 'ext.cnf');
  return { ca: join(dir, 'ca.pem'), cert: join(dir, 'server.pem'), key: join(dir, 'server.key') };
}

function fetchJson(url, ca) {
  return new Promise((resolve, reject) => {
    get(url, { ca }, (res) => {
      let body = '';
      res.on('data', (c) => { body += c; });
      res.on('end', () => resolve(JSON.parse(body)));
    }).on('error', reject);
  });
}

function signUp(url, ca) {
  return new Promise((resolve, reject) => {
    const socket = connect(url, { transports: ['websocket'], reconnection: false, forceNew: true, ca });
    socket.on('connect', () => socket.emit('req', JSON.stringify({ en: 'SP', data: { _id: '', ult: 'guest' } })));
    socket.on('res', (msg) => {
      if (msg.en === 'SP') {
        socket.close();
        resolve(msg.data);
      }
    });
    socket.on('connect_error', (err) => {
      socket.close();
      reject(err);
    });
  });
}

test('both ports speak TLS with the configured certificate, checked by the client', async (t) => {
  const dir = mkdtempSync(join(tmpdir(), 'ludo-tls-'));
  t.after(() => rmSync(dir, { recursive: true, force: true }));
  const files = makeCertificates(dir);
  const s = await startServer({ tls: { cert: files.cert, key: files.key } });
  t.after(() => s.stop());
  const ca = readFileSync(files.ca);
  const { configPort, socketPort } = s.server;

  const reply = await fetchJson(`https://127.0.0.1:${configPort}/ludo/getGameConfig`, ca);
  assert.equal(reply.PING_INTERVAL, 25);
  const user = await signUp(`https://127.0.0.1:${socketPort}`, ca);
  assert.ok(user._id && user.at);
  assert.ok(user.pp.startsWith(`https://127.0.0.1:${configPort}/`), 'picture addresses are https too');

  // Without the test's authority the certificate is not trusted; plain http finds no server.
  await assert.rejects(fetchJson(`https://127.0.0.1:${configPort}/ludo/getGameConfig`, undefined));
  await assert.rejects(signUp(`https://127.0.0.1:${socketPort}`, undefined));
  await assert.rejects(signUp(`http://127.0.0.1:${socketPort}`, undefined));
});

test('a certificate without its key is a configuration error', async () => {
  await assert.rejects(startServer({ tls: { cert: '/nonexistent.pem', key: '' } }), /needs both "cert" and "key"/);
  await assert.rejects(startServer({ tls: { cert: '/nonexistent.pem', key: '/nonexistent.key' } }), /cannot read the TLS certificate/);
});
