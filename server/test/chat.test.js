import { test } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, Client, privatePair, testClock } from './helpers.js';

// Sends a request whose answer is known and waits for it: whatever the server sent this client
// before it (for the requests before) has arrived by then.
async function settled(c) {
  const from = c.events.length;
  c.send('STATS');
  await c.waitFor('STATS', { from });
  return c.events.slice(from);
}

const chats = (c, from = 0) => c.events.slice(from).filter((e) => e.en === 'CHAT').map((e) => e.data);

async function pairWithClock(t, game = {}) {
  const clock = testClock();
  const s = await startServer({ clock, game });
  const pair = await privatePair(s);
  t.after(async () => {
    pair.a.close();
    pair.b.close();
    await s.stop();
  });
  return { s, clock, ...pair };
}

test('a preset is relayed to the people of the table only, naming the seat; nothing else is', async (t) => {
  const { s, a, b } = await pairWithClock(t);
  // Somebody at another table, and somebody in the lobby.
  const other = await privatePair(s);
  const lobby = await Client.open(s.socketUrl);
  await lobby.signUp();
  t.after(() => { other.a.close(); other.b.close(); lobby.close(); });

  a.send('CHAT', { type: 'phrase', id: 0, text: 'free text is never relayed' });
  assert.deepEqual((await b.next('CHAT')).data, { si: a.seat, type: 'phrase', id: 0 });
  assert.deepEqual((await a.next('CHAT')).data, { si: a.seat, type: 'phrase', id: 0 }, 'the sender sees it too');
  b.send('CHAT', { type: 'reaction', id: 5 });
  assert.deepEqual((await a.next('CHAT')).data, { si: b.seat, type: 'reaction', id: 5 });

  lobby.send('CHAT', { type: 'phrase', id: 1 });
  await settled(lobby);
  await settled(other.a);
  for (const c of [lobby, other.a, other.b]) assert.deepEqual(chats(c), [], 'nothing reaches another table or the lobby');
  assert.equal(chats(a).length, 2);
});

test('unknown presets, kinds and mistyped ids are refused quietly', async (t) => {
  const { s, clock, a, b } = await pairWithClock(t);
  const from = a.events.length;
  for (const data of [
    { type: 'phrase', id: 10 }, { type: 'reaction', id: 6 }, { type: 'phrase', id: -1 }, { type: 'phrase', id: '2' },
    { type: 'sticker', id: 0 }, { type: 'phrase' }, { id: 0 }, { type: 'phrase', id: 1.5 },
  ]) {
    a.send('CHAT', data);
  }
  assert.deepEqual(chats(a, from).length + chats(b).length, 0);
  assert.deepEqual((await settled(a)).filter((e) => e.en !== 'STATS'), [], 'nothing is answered');
  assert.ok(s.logs.filter((l) => l.line.includes('"CHAT"')).length >= 8, 'each refusal is logged');
  // The limits count accepted messages only: the first good one goes through.
  a.send('CHAT', { type: 'phrase', id: 9 });
  assert.deepEqual((await b.next('CHAT')).data, { si: a.seat, type: 'phrase', id: 9 });
});

test('one message per seat every 2 s and 30 a game; the limits are per seat', async (t) => {
  const { clock, a, b } = await pairWithClock(t);
  // Each message is handled before the clock moves on.
  const say = async (c, type, id) => {
    c.send('CHAT', { type, id });
    await settled(c);
  };
  await say(a, 'phrase', 0);
  await say(a, 'phrase', 1); // at once: refused
  clock.advance(1999);
  await say(a, 'phrase', 2); // 1.999 s later: refused
  await say(b, 'phrase', 3); // another seat is not held back
  await settled(a);
  assert.deepEqual(chats(a).map((c) => [c.si, c.id]), [[a.seat, 0], [b.seat, 3]]);

  clock.advance(1);
  for (let i = 1; i < 30; i++) {
    await say(a, 'reaction', i % 6);
    clock.advance(2000);
  }
  await say(a, 'phrase', 4); // the 31st of the game
  const mine = chats(a).filter((c) => c.si === a.seat);
  assert.equal(mine.length, 30);
  assert.equal(mine.at(-1).type, 'reaction', 'the 31st is refused');
  await say(b, 'phrase', 5);
  await settled(a);
  assert.deepEqual(chats(a).at(-1), { si: b.seat, type: 'phrase', id: 5 }, 'the other seat still talks');
});

test('bots answer from the presets: when captured, and at the end before the result', async (t) => {
  const clock = testClock();
  const s = await startServer({ clock, game: { botChatChance: 1 } });
  t.after(() => s.stop());
  const c = await Client.open(s.socketUrl);
  t.after(() => c.close());
  await c.signUp();
  c.send('PLAY_GAME', { maxSeat: 2, boot: 10 });
  const tbid = (await c.next('GTI')).data._id;
  await c.next('UTS');
  // Seat 0 from its 10 by 3 lands on the bot's token at its 39.
  await s.control('tokens', { tbid, si: 0, positions: [10, 1, 1, 1] });
  await s.control('tokens', { tbid, si: 2, positions: [39, 1, 1, 1] });
  await s.control('dice', { values: [3, 1], tbid });
  c.send('RC', { si: 0, tbid, rollType: 'normal' });
  await c.next('RC');
  c.send('MUK', { wk: true, diceValue: 3, kukari: 0 });
  const kuk = await c.next('KUK');
  const said = await c.next('CHAT');
  assert.equal(said.index, kuk.index + 1);
  assert.equal(said.data.si, 2);
  assert.ok([['phrase', 2], ['reaction', 3], ['reaction', 4]].some(([type, id]) => said.data.type === type && said.data.id === id),
    JSON.stringify(said.data));

  // The capture gave another turn: the person wins with it.
  await c.next('UTS');
  clock.advance(2000);
  await s.control('tokens', { tbid, si: 0, positions: [56, 57, 57, 57] });
  c.send('RC', { si: 0, tbid, rollType: 'normal' });
  await c.next('RC');
  c.send('MUK', { wk: false, diceValue: 1, kukari: 0 });
  const end = await c.next('CHAT');
  const wd = await c.next('WD');
  assert.equal(wd.index, end.index + 1, 'the bot has its word before the result');
  assert.ok([1, 5, 6].includes(end.data.id) && end.data.type === 'phrase', JSON.stringify(end.data));
});
