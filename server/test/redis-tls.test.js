// Reaching Redis over TLS with a user and a password, as a deployment's Redis is reached.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Client, accountTokens, startServer } from './helpers.js';
import { startRedis } from './redis-server.js';
import { redisSkip as skip } from './world.js';

const USER = { name: 'ludo', password: 's3cret/with:odd@chars' };

test('rediss://user:password@host with a private authority: two processes share one world', { skip }, async (t) => {
  const redis = await startRedis({ tls: true, user: USER });
  assert.match(redis.url, /^rediss:\/\/ludo:/);
  const one = await startServer({ redis: redis.url, redisCa: redis.ca });
  const two = await startServer({ redis: redis.url, redisCa: redis.ca });
  const a = await Client.open(one.socketUrl);
  const b = await Client.open(two.socketUrl);
  t.after(async () => {
    a.close();
    b.close();
    await one.stop();
    await two.stop();
    await redis.stop();
  });
  const made = await a.signUp();
  a.send('PURCHASEPOWER', { packid: 'pack_small', uid: made._id });
  await a.next('POWERSTABLE');
  const back = await b.signUp({ _id: made._id, at: accountTokens.get(made._id) });
  assert.equal(back.coins, made.coins - 200, 'the purchase on one is seen on the other');
  const lines = [...one.logs, ...two.logs].map((l) => l.line).join('\n');
  assert.ok(!lines.includes(USER.password) && !lines.includes(encodeURIComponent(USER.password)), 'the password is never logged');
});

test('a wrong password, a missing authority or cleartext to a TLS port stop the start with a clear line', { skip }, async (t) => {
  const redis = await startRedis({ tls: true, user: USER });
  t.after(() => redis.stop());
  const cases = [
    ['wrong password', { redis: redis.url.replace(encodeURIComponent(USER.password), 'nope'), redisCa: redis.ca }, /WRONGPASS|invalid username-password/],
    ['authority not trusted', { redis: redis.url }, /self-signed|unable to verify|certificate/i],
    ['cleartext to the TLS port', { redis: redis.url.replace('rediss:', 'redis:'), redisCa: redis.ca }, /cannot reach Redis/],
    ['unreadable authority', { redis: redis.url, redisCa: '/nonexistent/ca.pem' }, /cannot read the Redis certificate authority/],
  ];
  for (const [what, options, message] of cases) {
    let timer;
    const attempt = startServer(options).then((s) => s.stop().then(() => 'started'), (err) => err);
    const err = await Promise.race([attempt, new Promise((r) => { timer = setTimeout(() => r(new Error('timed out')), 8000); })]);
    clearTimeout(timer);
    assert.ok(err instanceof Error, `${what}: ${err}`);
    assert.match(err.message, message, what);
    assert.ok(!err.message.includes(USER.password), `${what}: no password in the message`);
  }
});
