// Test fixtures: an in-process server on free ports with fast timings, and a recording client.
import { createHash, generateKeyPairSync } from 'node:crypto';
import { io as connect } from 'socket.io-client';
import { LudoServer } from '../lib/server.js';
import { createLogger } from '../lib/log.js';
import { isMovable } from '../lib/board.js';

export const FAST = {
  botWaitMs: 40, botDelayMs: 2, loadDelayMs: 5, startDelayMs: 5, moveStepMs: 0, moveSettleMs: 2,
  captureDelayMs: 0, captureStepMs: 0, homeDelayMs: 0, passDelayMs: 2, icDelayMs: 0, heartbeatMs: 0, turnTimeMs: 3000,
  matchShareMs: 0,
};

// The sandbox runs unless `sandbox: false` (then the overrides name the keys). clock: a function
// giving the server's time in milliseconds (see `testClock`).
export async function startServer({ game = {}, db = ':memory:', redis, redisCa, sandboxKeys, sandbox = true, clock, ...rest } = {}) {
  const logs = [];
  const server = new LudoServer({
    host: '127.0.0.1', configPort: 0, socketPort: 0, db, redis, redisCa, sandboxKeys, sandbox, testControl: true, clock,
    log: createLogger((level, line) => logs.push({ level, line }), { quiet: !process.env.LUDO_TEST_LOG }),
    overrides: { game: { ...FAST, ...game }, ...rest },
  });
  await server.start();
  const base = `http://127.0.0.1:${server.configPort}`;
  return {
    server,
    logs,
    base,
    socketUrl: `http://127.0.0.1:${server.socketPort}`,
    async control(route, body = {}) {
      const res = await fetch(`${base}/test/${route}`, { method: 'POST', body: JSON.stringify(body) });
      const json = await res.json();
      if (!res.ok) throw new Error(`test/${route}: ${json.error}`);
      return json;
    },
    stop: () => server.stop(),
  };
}

// The "shop" keys of a server without the sandbox: public keys of a store and an advertising
// network that are not there (nothing they vouch for reaches the test).
export function realShopKeys() {
  const pem = () => generateKeyPairSync('ed25519').publicKey.export({ type: 'spki', format: 'pem' });
  return { storePublicKey: pem(), adsPublicKey: pem() };
}

// Account tokens the server issued, by user id: a test that signs an account in again sends its
// token, as the client does from its stored settings.
export const accountTokens = new Map();

export class Client {
  constructor(socketUrl) {
    this.events = [];
    this.waiters = [];
    this.socket = connect(socketUrl, { transports: ['websocket'], reconnection: false, forceNew: true });
    this.socket.on('res', (msg) => {
      this.events.push(msg);
      for (const w of [...this.waiters]) w.check();
    });
  }

  static async open(socketUrl) {
    const c = new Client(socketUrl);
    await new Promise((resolve, reject) => {
      c.socket.once('connect', resolve);
      c.socket.once('connect_error', reject);
    });
    return c;
  }

  send(en, data = {}) {
    this.socket.emit('req', JSON.stringify({ en, data }));
  }

  raw(...args) {
    this.socket.emit('req', ...args);
  }

  // Sends a request and answers the data of its answer, the next event of the same name.
  async ask(en, data = {}) {
    const from = this.events.length;
    this.send(en, data);
    return (await this.waitFor(en, { from })).data;
  }

  // Resolves with the first event named `en` (matching `pred`) received after index `from`.
  waitFor(en, { pred = () => true, from = 0, timeout = 4000 } = {}) {
    return new Promise((resolve, reject) => {
      const w = {
        check: () => {
          for (let i = from; i < this.events.length; i++) {
            const e = this.events[i];
            if (e.en === en && pred(e.data)) {
              clearTimeout(w.timer);
              this.waiters.splice(this.waiters.indexOf(w), 1);
              resolve({ ...e, index: i });
              return;
            }
          }
        },
      };
      w.timer = setTimeout(() => {
        this.waiters.splice(this.waiters.indexOf(w), 1);
        reject(new Error(`timed out waiting for "${en}"; got ${this.events.map((e) => e.en).join(',')}`));
      }, timeout);
      this.waiters.push(w);
      w.check();
    });
  }

  // Waits for `en` and returns it, moving on from there for the next call.
  async next(en, opts = {}) {
    const e = await this.waitFor(en, { from: this.cursor ?? 0, ...opts });
    this.cursor = e.index + 1;
    return e;
  }

  names(from = 0) {
    return this.events.slice(from).map((e) => e.en);
  }

  async signUp(fields = {}) {
    const from = this.events.length;
    const known = fields._id && !('at' in fields) && accountTokens.get(fields._id);
    this.send('SP', { _id: '', ult: 'guest', ...fields, ...(known ? { at: known } : {}) });
    const sp = await this.waitFor('SP', { from });
    if (sp.data.err) throw new Error(`sign-in refused: ${sp.data.err}`);
    if (sp.data.at) accountTokens.set(sp.data._id, sp.data.at);
    // The lobby's "IC" follows a reply without a table; wait for it so it never lands mid-test.
    if (sp.data.tbid === '') await this.waitFor('IC', { from: sp.index });
    this.user = sp.data;
    return sp.data;
  }

  // Plays the own seat like a person: rolls on its turn and moves the most advanced token.
  autoplay(seat, { roll = 'normal' } = {}) {
    this.socket.on('res', ({ en, data }) => {
      if (en === 'UTS') {
        this.positions = data.tb_data;
        if (data.si === seat) this.send('RC', { si: seat, tbid: this.tbid, rollType: roll });
      } else if (en === 'RC' && data.si === seat && data.ak_si === seat) {
        const mine = this.positions[seat].currentTokenPosition;
        const movable = mine.map((p, i) => (isMovable(p, data.diceValue) ? i : -1)).filter((i) => i >= 0);
        if (movable.length) {
          const best = movable.reduce((a, b) => (mine[b] > mine[a] ? b : a));
          this.send('MUK', { wk: false, diceValue: data.diceValue, kukari: best });
        }
      }
    });
  }

  // Speaks the seed commitments as the client does: "DSH" once "GTI" shows the table's
  // commitment, "DSR" once "DSC" shows every seat's (unless `reveal` is false).
  commitSeed(seedHex, { reveal = true } = {}) {
    const hash = createHash('sha256').update(Buffer.from(seedHex, 'hex')).digest('hex');
    this.socket.on('res', ({ en, data }) => {
      if ((en === 'GTI' || en === 'RJT_GTI') && data.diceProtocol === 2 && !this.committed) {
        this.committed = true;
        this.send('DSH', { tbid: data._id, hash });
      } else if (en === 'DSC' && reveal && data.diceSeedHashes.includes(hash)) {
        this.send('DSR', { tbid: data.tbid, seed: seedHex });
      }
    });
    return hash;
  }

  close() {
    this.socket.close();
  }
}

// The connection's nonce for its next Google sign-in.
export async function nonceOf(c) {
  const from = c.events.length;
  c.send('GETNONCE', {});
  return (await c.waitFor('GETNONCE', { from })).data.nonce;
}

// The desktop stand-in's request for a Google sign-in result (the sandbox identity provider).
export async function googleResult(s, account, { aud = 'sandbox-web-client-id', nonce = '' } = {}) {
  const res = await fetch(`${s.base}/sandbox/google/token`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ account, aud, nonce }).toString(),
  });
  return { status: res.status, ...(await res.json()) };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A server clock that a test moves: clock() is the time, clock.advance(ms) moves it on.
export function testClock(startMs = Date.UTC(2025, 0, 6, 12)) {
  let now = startMs;
  const clock = () => now;
  clock.advance = (ms) => { now += ms; };
  return clock;
}

// Two signed-up people on the server at `url` (and a second one at `url2`), closed after the test.
export async function twoPeople(t, url, url2 = url) {
  const a = await Client.open(url);
  const b = await Client.open(url2);
  t.after(() => { a.close(); b.close(); });
  await a.signUp();
  await b.signUp();
  return { a, b };
}

// Both ask for a public table, one after the other; answers their "GTI" data.
export async function seatPublic(a, b, { maxSeat = 2, boot = 10 } = {}) {
  a.send('PLAY_GAME', { maxSeat, boot });
  const ga = (await a.next('GTI')).data;
  b.send('PLAY_GAME', { maxSeat, boot });
  const gb = (await b.next('GTI')).data;
  a.tbid = ga._id;
  b.tbid = gb._id;
  return { ga, gb };
}

let codeCounter = 0;
// Two signed-up people at a private table that has started; the creator has seat 0 and the
// first turn.
export async function privatePair(s, { maxSeat = 2 } = {}) {
  const a = await Client.open(s.socketUrl);
  const b = await Client.open(s.socketUrl);
  await a.signUp();
  await b.signUp();
  const code = `R${String(++codeCounter).padStart(4, '0')}`;
  a.send('CPT', { bv: 10, code, maxSeat, uid: a.user._id });
  const gtiA = await a.next('GTI');
  b.send('JFPT', { code: code.toLowerCase(), uid: b.user._id });
  const gtiB = await b.next('GTI');
  a.tbid = gtiA.data._id;
  b.tbid = gtiB.data._id;
  a.seat = gtiA.data.si;
  b.seat = gtiB.data.si;
  const firstA = await a.next('UTS');
  await b.next('UTS');
  return { a, b, code, tbid: a.tbid, gtiA, gtiB, firstUts: firstA };
}

// The seat to move wins with one roll of 1 (its other tokens are home already).
export async function winNow(s, winner, others, tbid) {
  await s.control('tokens', { tbid, si: winner.seat, positions: [56, 57, 57, 57] });
  await s.control('dice', { values: [1], tbid });
  winner.send('RC', { si: winner.seat, tbid, rollType: 'normal' });
  await winner.next('RC');
  winner.send('MUK', { wk: false, diceValue: 1, kukari: 0 });
  const wds = await Promise.all([winner, ...others].map((c) => c.next('WD')));
  for (const c of [winner, ...others]) await c.next('UC');
  return wds[0].data;
}
