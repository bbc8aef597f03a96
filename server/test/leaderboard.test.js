import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client, testClock, winNow } from './helpers.js';
import { boardOf, checkBoard, fillBoard, HOUR } from './board-scenario.js';

test('the week\'s top 50 by wins, ties by points, and the own row outside the top', async (t) => {
  const clock = testClock(); // Monday 2025-01-06, 12:00 UTC
  const s = await startServer({ clock });
  t.after(() => s.stop());
  const { viewer } = await fillBoard(s, clock);
  t.after(() => viewer.close());
  const answer = await boardOf(viewer);
  checkBoard(answer, viewer);
  assert.equal(answer.week, '2025-01-06');
  assert.equal(answer.ends, 6.5 * 24 * 3600 - 55, 'seconds until Monday 00:00 UTC');
});

test('a new week starts empty on the server\'s clock; last week\'s games stay in last week', async (t) => {
  const clock = testClock(Date.UTC(2025, 0, 12, 23, 59, 59)); // Sunday, one second before the week ends
  const s = await startServer({ clock });
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  await c.signUp();
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  c.seat = (await c.next('GTI')).data.si;
  await c.next('UTS');
  const wd = await winNow(s, c, [], c.events.find((e) => e.en === 'GTI').data._id);
  const before = await boardOf(c);
  assert.equal(before.week, '2025-01-06');
  const score = Number(wd.players[0].score);
  assert.deepEqual(before.rows, [{ rank: 1, un: c.user.un, pp: c.user.pp, wins: 1, points: score, me: true }],
    'the person is ranked, the bot is not');
  assert.deepEqual(before.me, { rank: 1, un: c.user.un, pp: c.user.pp, wins: 1, points: score });

  clock.advance(1000);
  const after = await boardOf(c);
  assert.deepEqual([after.week, after.rows, after.me.rank, after.me.wins], ['2025-01-13', [], 0, 0]);
  assert.equal(after.ends, 7 * 24 * 3600);
  clock.advance(2 * HOUR);
  assert.equal((await boardOf(c)).rows.length, 0);
});
