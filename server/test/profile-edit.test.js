import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client, twoPeople, sleep } from './helpers.js';

const edit = (c, data) => c.ask('EDITPROFILE', data);

test('names of 3 to 16 letters, digits and spaces are kept; anything else is refused and changes nothing', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  await c.signUp();
  const first = await edit(c, {});
  assert.deepEqual([first.status, first.un], ['ok', c.user.un], 'with nothing to change it only answers');
  assert.equal(first.avatars.length, 8);
  assert.match(first.avatars[3], /\/avatars\/3\.png$/);

  const cases = [
    ['Bob', 'Bob'], ['Ann Lee 2', 'Ann Lee 2'], ['  Zed99  ', 'Zed99'], ['abcdefghijklmnop', 'abcdefghijklmnop'],
    ['Al', null], ['abcdefghijklmnopq', null], ['Bob!', null], ['Ren\u00e9', null], ['<b>x</b>', null],
    ['   ', null], ['a\tb c', null], ['', null], ['x'.repeat(5000), null], ['Ann\u200bLee', null],
  ];
  let kept = c.user.un;
  for (const [name, want] of cases) {
    const ans = await edit(c, { un: name, av: 5 });
    if (want) {
      kept = want;
      assert.deepEqual([ans.status, ans.un, ans.av], ['ok', want, 5], JSON.stringify(name));
    } else {
      assert.deepEqual([ans.status, ans.reason, ans.un], ['refused', 'name', kept], JSON.stringify(name));
      assert.match(ans.msg, /3 to 16 letters, digits and spaces/);
    }
  }
  await edit(c, { av: 1 });
  for (const av of [8, -1]) {
    const ans = await edit(c, { un: 'Other Name', av });
    assert.deepEqual([ans.status, ans.reason, ans.un, ans.av], ['refused', 'avatar', kept, 1], `avatar ${av}`);
  }
  // Mistyped fields are bad requests: no answer at all.
  const from = c.events.length;
  c.send('EDITPROFILE', { un: 5 });
  c.send('EDITPROFILE', { av: '2' });
  await sleep(50);
  assert.ok(!c.names(from).includes('EDITPROFILE'));
  const stored = (await s.control('users')).users[0];
  assert.equal(stored.un, kept);
});

test('the chosen name and picture are what the others see at the next table, and what the next sign-in says', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const { a, b } = await twoPeople(t, s.socketUrl);
  const ans = await edit(a, { un: 'Captain Ludo', av: 6 });
  a.send('CPT', { bv: 10, code: 'NAME1', maxSeat: 2, uid: a.user._id });
  await a.next('GTI');
  b.send('JFPT', { code: 'NAME1', uid: b.user._id });
  const seen = (await b.next('GTI')).data.players[0].ui;
  assert.deepEqual([seen.un, seen.pp], ['Captain Ludo', ans.pp]);
  assert.match(ans.pp, /\/avatars\/6\.png$/);
  assert.equal((await b.next('TAD')).data.players[0].ui.un, 'Captain Ludo');

  const again = await Client.open(s.socketUrl);
  t.after(() => again.close());
  const sp = await again.signUp({ _id: a.user._id, ult: 'guest' });
  assert.deepEqual([sp.un, sp.pp], ['Captain Ludo', ans.pp]);
});
