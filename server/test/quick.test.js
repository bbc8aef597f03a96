import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client, sleep } from './helpers.js';

async function people(t, s, n) {
  const cs = await Promise.all(Array.from({ length: n }, () => Client.open(s.socketUrl)));
  t.after(() => cs.forEach((c) => c.close()));
  for (const c of cs) await c.signUp();
  return cs;
}

test('quick tables are matched apart from the others and say so; they end at 100 points', async (t) => {
  // Long enough for all three to ask before bots take the free seats.
  const s = await startServer({ game: { botWaitMs: 300 } });
  t.after(() => s.stop());
  const [q1, n1, q2] = await people(t, s, 3);
  q1.send('PLAY_GAME', { maxSeat: 2, boot: 10, quick: true });
  const gq1 = (await q1.next('GTI')).data;
  n1.send('PLAY_GAME', { maxSeat: 2, boot: 10, quick: false });
  const gn1 = (await n1.next('GTI')).data;
  q2.send('PLAY_GAME', { maxSeat: 2, boot: 10, quick: true });
  const gq2 = (await q2.next('GTI')).data;
  assert.notEqual(gn1._id, gq1._id, 'a normal request does not join a quick table');
  assert.equal(gq2._id, gq1._id, 'two quick requests meet');
  assert.deepEqual([gq1.quick, gn1.quick, gq2.quick], [true, false, true]);
  assert.equal(Object.keys(gq1).at(-1), 'quick', 'added after the other keys');

  const tad = (await q1.next('TAD')).data;
  assert.deepEqual([tad.winScore, tad.quick], ['100', true]);
  const uts = (await q1.next('UTS')).data;
  assert.equal(uts.tt, 20, 'quick turns are 20 s');
  assert.equal((await n1.next('TAD')).data.winScore, '200');
  assert.equal((await n1.next('UTS')).data.tt, 3, 'the normal table keeps its turn time');

  // The same move at both tables: 97 points, and a 3 brings them to 100.
  for (const [c, tbid] of [[q1, gq1._id], [n1, gn1._id]]) {
    await s.control('tokens', { tbid, si: 0, positions: [50, 40, 10, 1] });
    await s.control('dice', { values: [3], tbid });
    c.send('RC', { si: 0, tbid, rollType: 'normal' });
    await c.next('RC');
    c.send('MUK', { wk: false, diceValue: 3, kukari: 2 });
    assert.equal((await c.next('MUK')).data.score, '100');
  }
  const wd = (await q1.next('WD')).data;
  assert.deepEqual(wd.players.map((p) => [p.si, p.rank, p.score]), [[0, 1, '100'], [2, 2, '0']]);
  await n1.next('UTS');
  assert.ok(!n1.names().includes('WD'), 'the normal table plays on');
  assert.deepEqual((await s.control('tables')).tables.map((x) => [x._id, x.quick]), [[gn1._id, false]]);
});

test('a quick private room: "CPT" asks for it, the joiner and the rejoin see it; a bad "quick" is refused', async (t) => {
  const s = await startServer();
  t.after(() => s.stop());
  const [a, b, c] = await people(t, s, 3);
  a.send('CPT', { bv: 10, code: 'QUIK1', maxSeat: 2, uid: a.user._id, quick: true });
  const ga = (await a.next('GTI')).data;
  assert.deepEqual([ga.quick, ga.winScore], [true, '100']);
  b.send('JFPT', { code: 'QUIK1', uid: b.user._id });
  assert.equal((await b.next('GTI')).data.quick, true);
  await b.next('UTS');
  b.send('RJT', { _id: b.user._id, gameType: 'private', fromPlay: true });
  const rj = (await b.next('RJT_GTI')).data;
  assert.deepEqual([rj.quick, rj.winScore, rj.tt], [true, '100', 20]);

  c.send('PLAY_GAME', { maxSeat: 2, boot: 10, quick: 'yes' });
  await sleep(50);
  assert.ok(!c.names().includes('GTI'));
  assert.ok(s.logs.some((l) => l.line.includes('"quick" must be true or false')));
});
