import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client, testClock } from './helpers.js';

const TRACK = [50, 75, 100, 150, 200, 300, 500];

async function signedIn(t, clock) {
  const s = await startServer({ clock });
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  await c.signUp();
  return { s, c };
}

test('a reward a day on the server\'s clock: 20 h between claims, a rising track, day 1 again after a missed day', async (t) => {
  const clock = testClock();
  const { c } = await signedIn(t, clock);
  assert.deepEqual(await c.ask('DAILYREWARD'), { track: TRACK, day: 1, claimable: true, next: 0 });

  let coins = 1000;
  // [minutes since the last step, the day the claim pays, or null: refused as early]
  const H = 60;
  const steps = [
    [0, 1], [0, null], [20 * H - 1, null], [1, 2], [24 * H, 3], [48 * H - 1, 4], [24 * H, 5], [24 * H, 6], [24 * H, 7],
    [24 * H, 1], // after the last day of the track, day 1 again
    [24 * H, 2], [48 * H + 1, 1], // a day missed: the run starts again
  ];
  for (const [minutes, day] of steps) {
    clock.advance(minutes * 60 * 1000);
    const from = c.events.length;
    const ans = await c.ask('CLAIMDAILY');
    if (day === null) {
      assert.deepEqual([ans.status, ans.reason], ['refused', 'early'], `after ${minutes} min`);
      assert.match(ans.msg, /ready in \d+ h \d+ min/);
      assert.ok(ans.next > 0 && !ans.claimable);
      assert.ok(!c.names(from).includes('UC'), 'a refused claim pays nothing');
      continue;
    }
    coins += TRACK[day - 1];
    assert.deepEqual([ans.status, ans.claimed, ans.amount, ans.coins], ['credited', day, TRACK[day - 1], coins], `after ${minutes} min`);
    assert.deepEqual([ans.day, ans.claimable, ans.next], [day % 7 + 1, false, 20 * 3600]);
    assert.equal(c.events.slice(from).find((e) => e.en === 'UC').data.coins, coins, 'the balance is the server\'s');
  }
  const view = await c.ask('DAILYREWARD');
  assert.deepEqual([view.day, view.claimable, view.next], [2, false, 20 * 3600]);
});

test('two claims at once on one process pay once', async (t) => {
  const { s, c } = await signedIn(t, testClock());
  const from = c.events.length;
  c.send('CLAIMDAILY');
  c.send('CLAIMDAILY');
  await c.waitFor('CLAIMDAILY', { from, pred: (d) => d.status === 'refused' });
  const answers = c.events.slice(from).filter((e) => e.en === 'CLAIMDAILY').map((e) => e.data.status);
  assert.deepEqual(answers, ['credited', 'refused']);
  assert.equal((await s.control('users')).users[0].coins, 1050);
});
