// Bounded work per connection: the request rate, the message size and the connections of one
// address, at the server's default limits unless a test says otherwise.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client, sleep } from './helpers.js';

function closed(c) {
  return new Promise((resolve) => {
    if (!c.socket.connected) return resolve('already');
    c.socket.once('disconnect', (reason) => resolve(reason));
  });
}

async function answered(c, en, data = {}) {
  const from = c.events.length;
  c.send(en, data);
  return c.waitFor(en, { from });
}

test('a connection that floods is warned, then disconnected; another player is answered all along', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const flood = await Client.open(s.socketUrl);
  const player = await Client.open(s.socketUrl);
  t.after(() => { flood.close(); player.close(); });
  await flood.signUp();
  await player.signUp();
  const { requestBurst } = s.server.settings.limits;

  const gone = closed(flood);
  for (let i = 0; i < 20 * requestBurst; i++) flood.send('GETBOOT', {});
  await answered(player, 'GETBOOT');
  assert.equal(await gone, 'io server disconnect');
  const names = flood.names();
  const warned = names.indexOf('RATE_LIMIT');
  assert.ok(warned > 0, 'warned before the disconnect');
  assert.match(flood.events[warned].data.msg, /Slow down/);
  // At most a burst was handled; the rest were dropped unread.
  const answers = names.filter((n) => n === 'GETBOOT').length;
  assert.ok(answers <= requestBurst, `${answers} answers`);
  const lines = s.logs.map((l) => l.line);
  assert.equal(lines.filter((l) => /^rate limit: .* requests are dropped/.test(l)).length, 1, 'one warning line');
  assert.equal(lines.filter((l) => /^rate limit: .* disconnected/.test(l)).length, 1);

  // The player keeps being served at a player's pace, a burst of taps included.
  for (let i = 0; i < 10; i++) await answered(player, 'MP');
  for (let i = 0; i < requestBurst / 2; i++) player.send('GETBOOT', {});
  await answered(player, 'MP');
  assert.ok(!player.names().includes('RATE_LIMIT'));
});

test('a connection that pauses after its warning is served again', async (t) => {
  const s = await startServer({ limits: { requestsPerSecond: 50, requestBurst: 10 } });
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  await c.signUp();
  for (let i = 0; i < 15; i++) c.send('GETBOOT', {});
  await c.waitFor('RATE_LIMIT');
  await sleep(300); // the bucket fills up again
  await answered(c, 'MP');
  assert.ok(c.socket.connected);
});

test('messages are capped at some 16 KB: the largest real request passes, a longer one closes the connection', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  assert.equal(s.server.settings.limits.maxMessageBytes, 16384);
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  // A sign-in at every field's own cap (the longest identity token and name the server reads).
  const big = { _id: '', ult: 'google', gid: '1'.repeat(256), un: 'n'.repeat(1024), oft: 'x'.repeat(8192), at: 'a'.repeat(128) };
  assert.equal((await answered(c, 'SP', big)).data.err, 'identity', 'read and refused on its merits');
  const gone = closed(c);
  c.send('SP', { ...big, oft: 'x'.repeat(17000) });
  assert.equal(await gone, 'transport close');
});

test('an address has at most connectionsPerAddress connections open', async (t) => {
  const s = await startServer({ limits: { connectionsPerAddress: 3 } });
  t.after(() => s.stop());
  const open = [];
  t.after(() => open.forEach((c) => c.close()));
  for (let i = 0; i < 3; i++) open.push(await Client.open(s.socketUrl));
  await assert.rejects(Client.open(s.socketUrl), /too many connections|xhr|websocket error/i);
  assert.ok(s.logs.some((l) => /connections: .* has 3 open; more are refused/.test(l.line)));
  const first = open.shift();
  const gone = closed(first);
  first.close();
  await gone;
  await sleep(50);
  open.push(await Client.open(s.socketUrl));
  await answered(open.at(-1), 'GETNONCE');
});
