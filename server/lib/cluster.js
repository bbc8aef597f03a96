// Several server processes, one game world, through one Redis server.
//
// - A table lives in the process that created it (its owner). Redis maps each seated user to the
//   owner ("ludo:ut:<uid>"), each private room code to its owner ("ludo:code:<CODE>", claimed with
//   SET NX, so a code is unique across processes), and each public fee level to its open table
//   ("ludo:open:<seats>:<fee>:<type>"), whose seats are taken one by one in a script.
// - Every connection joins the room "u:<uid>"; through socket.io's Redis adapter any process
//   reaches the user there. The owner stands a proxy for a remote seat in the hub's socket map, so
//   the table code sends to it as to a local socket.
// - A request is handled where its user's table lives: the process holding the connection
//   forwards it to the owner over the owner's Redis channel and waits for the owner to finish it,
//   so a user's requests are still handled one after the other, in order. The sign-in ("SP")
//   stays with the connection; it asks the owner for the table to name in its answer.
// - When an owner stops, its tables end with every seated player's fee refunded in Redis.
// - Each process holds a lease ("ludo:alive:<pid>") that it renews every second, and records in
//   Redis the fee each seated player paid to it ("ludo:held:<pid>") and the codes and fee levels
//   it claimed ("ludo:claims:<pid>"). When a lease lapses (the process died without stopping),
//   the first living process to see it settles the dead one in one script: every held fee goes
//   back, its claims are released, and its players are sent to the lobby wherever they are.
import { randomBytes } from 'node:crypto';
import { createClient } from 'redis';
import { createAdapter } from '@socket.io/redis-adapter';
import { parseEnvelope } from './fields.js';
import { userKey } from './redis-store.js';
import { PAY_PRIZES, REFUND_TABLE, RedisTableKeeper, SETTLE, TK } from './redis-tables.js';

const CALL_TIMEOUT_MS = 3000;
const FORWARD_TRIES = 10;
const LEASE_MS = 5000;
const RENEW_MS = 1000;
// A process acts on its tables only while its lease surely holds: it stops this long before the
// lease would lapse in Redis, and waits for its next renewal (a process that stalled learns there
// whether its tables were taken over).
const LEASE_MARGIN_MS = 1000;
const SETTLE_POLL_MS = 200;
const TABLE_REQUESTS = new Set(['PLAY_GAME', 'CPT', 'JFPT', 'LT', 'RJT']);

// Deletes a key only while it still holds this process's value.
const DEL_IF = "if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end return 0";

// Claims a key for this process and lists it among the process's claims. KEYS: key, claims. ARGV: pid.
const CLAIM = `
if redis.call('SET', KEYS[1], ARGV[1], 'NX') then redis.call('SADD', KEYS[2], KEYS[1]) return 1 end
return 0`;

// Releases a claim of this process. KEYS: key, claims. ARGV: pid.
const RELEASE = `
redis.call('SREM', KEYS[2], KEYS[1])
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end
return 0`;

// The open public table of a fee level is "<owner pid>|<table id>|<free seats>".
// Takes one of its seats, or opens a new table of this process when there is none (shown to the
// other processes at once when ARGV[4] is '1', else later by SHARE). KEYS: open, claims. ARGV: pid,
// new table id, seats, share. Returns { owner, table id }.
const TAKE_SEAT = `
local v = redis.call('GET', KEYS[1])
if v then
  local owner, tbid, free = string.match(v, '^([^|]+)|([^|]+)|(%d+)$')
  free = tonumber(free) - 1
  if free > 0 then redis.call('SET', KEYS[1], owner .. '|' .. tbid .. '|' .. free) else redis.call('DEL', KEYS[1]) end
  return { owner, tbid }
end
if tonumber(ARGV[3]) > 1 and ARGV[4] == '1' then
  redis.call('SET', KEYS[1], ARGV[1] .. '|' .. ARGV[2] .. '|' .. (tonumber(ARGV[3]) - 1))
  redis.call('SADD', KEYS[2], KEYS[1])
end
return { ARGV[1], ARGV[2] }`;

// Shows a table of this process that still waits for players to the other processes, unless one
// of theirs is shown already. KEYS: open, claims. ARGV: "<pid>|<table id>|<free seats>".
const SHARE = `
if redis.call('SET', KEYS[1], ARGV[1], 'NX') then redis.call('SADD', KEYS[2], KEYS[1]) return 1 end
return 0`;

// A seat of this process's shown table was taken here: one free seat less. KEYS: open.
// ARGV: "<pid>|<table id>|".
const TAKEN_HERE = `
local v = redis.call('GET', KEYS[1])
if not v or string.sub(v, 1, #ARGV[1]) ~= ARGV[1] then return 0 end
local free = tonumber(string.sub(v, #ARGV[1] + 1)) - 1
if free > 0 then redis.call('SET', KEYS[1], ARGV[1] .. free) else redis.call('DEL', KEYS[1]) end
return 1`;

// Closes a table for new players. KEYS: open. ARGV: "<pid>|<table id>|".
const CLOSE = `
local v = redis.call('GET', KEYS[1])
if v and string.sub(v, 1, #ARGV[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end
return 0`;

// Offers a seat freed before the start again: on the open table if it is this one, or as the
// open table when there is none. KEYS: open, claims. ARGV: "<pid>|<table id>".
const REOPEN = `
local v = redis.call('GET', KEYS[1])
if not v then
  redis.call('SET', KEYS[1], ARGV[1] .. '|1')
  redis.call('SADD', KEYS[2], KEYS[1])
  return 1
end
local prefix = ARGV[1] .. '|'
if string.sub(v, 1, #prefix) == prefix then
  redis.call('SET', KEYS[1], prefix .. (tonumber(string.sub(v, #prefix + 1)) + 1))
  return 1
end
return 0`;

// Renews this process's lease, unless another process has settled it as dead meanwhile.
// KEYS: alive, dead, nodes. ARGV: pid, lease ms. Returns 'dead' or 'ok'.
const RENEW = `
if redis.call('EXISTS', KEYS[2]) == 1 then return 'dead' end
redis.call('SET', KEYS[1], '1', 'PX', ARGV[2])
redis.call('SADD', KEYS[3], ARGV[1])
return 'ok'`;

const K = {
  ut: (uid) => `ludo:ut:${uid}`,
  code: (code) => `ludo:code:${code}`,
  open: (maxSeat, fee, diceLess, quick) => `ludo:open:${maxSeat}:${fee}:${diceLess ? 'diceLess' : 'normal'}${quick ? ':quick' : ''}`,
  node: (pid) => `ludo:node:${pid}`,
  alive: (pid) => `ludo:alive:${pid}`,
  dead: (pid) => `ludo:dead:${pid}`,
  held: (pid) => `ludo:held:${pid}`,
  claims: (pid) => `ludo:claims:${pid}`,
  nodes: 'ludo:nodes',
  everyone: 'ludo:all',
};

// The fee level's open-table key of a "PLAY_GAME", and of a table.
function openKey(data) {
  return K.open(data.maxSeat, data.boot, data.gameType === 'diceLess', data.quick === true);
}

function tableOpenKey(table) {
  return K.open(table.maxSeat, table.fee, table.diceLess, table.quick);
}

function peek(raw) {
  try {
    return parseEnvelope(raw);
  } catch {
    return null; // the hub reports it
  }
}

export class Cluster {
  // url: redis:// or rediss:// (TLS), with a user and password when the server asks for them;
  // ca: PEM text of an authority trusted for rediss:// besides the system's.
  // seal: how stored tables are sealed (state-seal.js); `shared` when every process holds the
  // same key, so that one can take over another's tables.
  constructor({ url, ca = null, log, seal = null }) {
    this.pid = randomBytes(6).toString('hex');
    this.log = log;
    this.seal = seal;
    this.leaseUntil = 0; // this process acts on its tables until then (see LEASE_MARGIN_MS)
    this.waiting = []; // what waits for the lease to be renewed: functions of (lease held)
    const onError = (what) => (err) => log.error(`redis ${what}: ${err.message}`);
    // Start-up fails at once when Redis cannot be reached; later drops are retried.
    const reconnectStrategy = (retries, cause) => (this.started ? Math.min(100 * retries, 2000) : cause);
    const tls = ca ? { ca } : {};
    this.redis = createClient({ url, socket: { reconnectStrategy, ...tls } });
    this.redis.on('error', onError('client'));
    this.pub = this.redis.duplicate().on('error', onError('adapter'));
    this.sub = this.redis.duplicate().on('error', onError('adapter'));
    this.inbox = this.redis.duplicate().on('error', onError('channel'));
    this.calls = new Map(); // call id -> { resolve, reject, timer }
    this.planned = new Map(); // open-table key -> { id, maxSeat }: a public table a request here opens
    this.reserving = new Map(); // table id -> requests here taking one of its seats
    this.seq = 0;
  }

  async start(io, hub) {
    this.io = io;
    this.hub = hub;
    this.store = hub.store;
    try {
      await Promise.all([this.redis, this.pub, this.sub, this.inbox].map((c) => c.connect()));
    } catch (err) {
      throw new Error(`cannot reach Redis: ${err.message}`);
    }
    this.started = true;
    io.adapter(createAdapter(this.pub, this.sub, { key: 'ludo-io' }));
    await this.inbox.subscribe(K.node(this.pid), (text) => this.onMessage(text));
    await this.inbox.subscribe(K.everyone, (text) => this.onNotice(text));
    if (this.seal) hub.keeper = new RedisTableKeeper({ cluster: this, seal: this.seal, log: this.log });
    await this.renew();
    this.leaseTimer = setInterval(() => {
      this.renew().then(() => {
        this.settling ??= this.sweep().finally(() => { this.settling = null; });
        return this.settling;
      }).catch((err) => this.log.error(`cluster: lease: ${err.message}`));
    }, RENEW_MS);
    this.leaseTimer.unref();
    // A Google sign-in finds its account by the Google id once the identity token is checked,
    // or reserves the Google id for the account it is about to make.
    const verify = hub.identity.verify.bind(hub.identity);
    hub.identity.verify = async (token, opts) => {
      const identity = await verify(token, opts);
      await this.store.claimGid(identity.gid);
      return identity;
    };
    hub.cluster = this;
    this.log.info(`cluster: process ${this.pid} joined through Redis`);
  }

  // ---- requests -----------------------------------------------------------------------------

  // A request of a player whose table lives on this process, handled at once without waiting
  // for anything (most requests of a game: rolls, moves, chat). Returns what hub.handle returns
  // (null, or a promise for a handler that answers later), or undefined when the request needs
  // the full path below: no lease sure to hold, a sign-in, a request that finds or leaves a
  // table, a player whose table or record is elsewhere.
  requestHere(socket, raw) {
    const uid = socket.data.uid;
    if (!uid || (this.started && Date.now() >= this.leaseUntil)) return undefined;
    if (!this.hub.userTable.has(uid) || !this.store.getUser(uid)) return undefined;
    const msg = peek(raw);
    if (!msg || msg.en === 'SP' || msg.en === 'GETNONCE' || msg.en === 'PLAYAGAIN' || TABLE_REQUESTS.has(msg.en)) return undefined;
    const later = this.hub.handle(socket, raw, msg);
    if (!later) {
      this.hub.reservedTable.delete(uid);
      return null;
    }
    return later.finally(() => this.hub.reservedTable.delete(uid));
  }

  // The hub's entry for every request of a local connection (in order per connection).
  async request(socket, text) {
    if (!(await this.leased())) return null;
    let raw = text;
    let msg = peek(raw);
    const uid = socket.data.uid;
    if (msg?.en === 'SP') return this.signIn(socket, raw, msg.data);
    // The nonce belongs to the connection, where its sign-in is handled.
    if (msg?.en === 'GETNONCE') return this.hub.handle(socket, raw);
    if (!msg || !uid) return this.hub.handle(socket, raw);
    if (msg.en === 'PLAYAGAIN') {
      const again = await this.playAgain(socket, uid, raw, msg);
      if (!again) return null;
      ({ raw, msg } = again);
    }
    // A reserved seat can be lost (its table filled with computer players meanwhile): take another.
    for (let tries = 0; tries < FORWARD_TRIES; tries++) {
      const { owner, tbid } = await this.ownerFor(uid, msg);
      if (!owner || owner === this.pid) {
        if ((await this.handleHere(socket, raw, msg, tbid)) !== 'elsewhere') return null;
        continue;
      }
      // The record is changed where the request is handled: the copy here is no longer true.
      this.store.forget(uid);
      try {
        if ((await this.call(owner, 'req', { uid, sid: socket.id, raw, tbid })) !== 'elsewhere') return null;
      } catch (err) {
        // An owner that died is settled once its lease lapses: its tables then live on another
        // process (perhaps this one), asked next.
        this.log.warn(`cluster: process ${owner} did not answer (${err.message})`);
        if (await this.afterSettled(owner)) continue;
        // The owner holds its lease but does not answer: its claims on this user no longer hold.
        this.log.warn(`cluster: "${msg.en}" of ${uid} handled here`);
        await this.redis.eval(DEL_IF, { keys: [K.ut(uid)], arguments: [owner] });
        if (msg.en === 'PLAY_GAME') await this.redis.eval(CLOSE, { keys: [openKey(msg.data)], arguments: [`${owner}|`] });
      }
    }
    return this.handleHere(socket, raw, msg, null);
  }

  // A play-again request goes to the process where its table finished (a private table's group
  // waits there); at a public table it asks for a table of the same kind and fee, as a
  // "PLAY_GAME" does. Answers the request to go on with, or null when it was handled.
  async playAgain(socket, uid, raw, msg) {
    const route = await this.hub.features.rematch.routeOf(uid, msg.data);
    if (route?.drop) return null;
    if (route?.play) return { raw: JSON.stringify({ en: 'PLAY_GAME', data: route.play }), msg: { en: 'PLAY_GAME', data: route.play } };
    if (route?.owner && route.owner !== this.pid) {
      this.store.forget(uid);
      try {
        await this.call(route.owner, 'req', { uid, sid: socket.id, raw });
        return null;
      } catch (err) {
        this.log.warn(`cluster: process ${route.owner} did not answer (${err.message}); "PLAYAGAIN" handled here`);
      }
    }
    return { raw, msg };
  }

  // Handles the request here; tbid: the public table reserved for it. 'elsewhere' when that
  // table no longer takes players.
  async handleHere(socket, raw, msg, tbid) {
    const uid = socket.data.uid;
    const code = msg.en === 'CPT' && typeof msg.data.code === 'string' ? msg.data.code.toUpperCase() : '';
    let claimed = false;
    if (code && !this.hub.userTable.has(uid) && !this.hub.codes.has(code)) {
      claimed = await this.claim(K.code(code));
      if (!claimed) {
        const owner = await this.redis.get(K.code(code));
        if (owner && owner !== this.pid) {
          // Taken on another process: that process answers (the same user's table, or "in use").
          try {
            await this.call(owner, 'req', { uid, sid: socket.id, raw });
            return null;
          } catch {
            await this.redis.eval(DEL_IF, { keys: [K.code(code)], arguments: [owner] });
            claimed = await this.claim(K.code(code));
          }
        }
      }
    }
    await this.loaded(uid);
    try {
      if (!this.seatAt(uid, tbid)) return 'elsewhere';
      await this.hub.handle(socket, raw);
    } finally {
      if (tbid && this.reserving.has(tbid)) this.reserved(tbid);
    }
    this.hub.reservedTable.delete(uid); // a refused request leaves nothing for the next one
    if (claimed && !this.hub.codes.has(code)) await this.release(K.code(code));
    return null;
  }

  // Which process handles this request: the owner of the user's table, else, for a request that
  // finds a table, the owner of the code or of the public table whose seat it takes; null for here.
  async ownerFor(uid, { en, data }) {
    const seatedAt = this.hub.userTable.has(uid) ? this.pid : await this.redis.get(K.ut(uid));
    if (seatedAt || !TABLE_REQUESTS.has(en)) return { owner: seatedAt };
    if (en === 'JFPT' && typeof data.code === 'string') return { owner: await this.redis.get(K.code(data.code.toUpperCase())) };
    if (en === 'PLAY_GAME') return this.takeSeat(uid, data);
    return { owner: null };
  }

  // Takes a seat at the fee level's open table, wherever it is, or opens a table here (one script:
  // each seat of an open table is given once, so the players of all processes meet at one table).
  // A request the handler refuses (no such level, not enough coins) takes nothing.
  async takeSeat(uid, data) {
    const level = this.hub.settings.game.bootLevels.some((b) => b.boot === data.boot);
    const type = [undefined, '', 'normal', 'diceLess'].includes(data.gameType) && [undefined, true, false].includes(data.quick);
    if (![2, 4].includes(data.maxSeat) || !level || !type) return { owner: null };
    await this.loaded(uid);
    if (!(this.store.getUser(uid)?.coins >= data.boot)) return { owner: null };
    // A table of this process first: the requests of its players then never cross Redis.
    const key = openKey(data);
    const here = this.seatHere(key, data);
    if (here) return here;
    const shareMs = this.hub.settings.game.matchShareMs ?? 0;
    const id = randomBytes(8).toString('hex');
    // None here: a table another process shows, else a new one (shown later, or at once).
    const [owner, tbid] = await this.redis.eval(TAKE_SEAT, {
      keys: [key, K.claims(this.pid)], arguments: [this.pid, id, String(data.maxSeat), shareMs > 0 ? '0' : '1'],
    });
    if (owner !== this.pid || tbid !== id) return { owner, tbid };
    // Another request may have opened a table here meanwhile.
    if (shareMs > 0) {
      const joined = this.seatHere(key, data);
      if (joined) return joined;
    }
    this.planned.set(key, { id, maxSeat: data.maxSeat });
    this.reserving.set(id, 1);
    this.shareLater(id, shareMs);
    return { owner, tbid };
  }

  // A seat at this process's public table of the request's kind (one made, or one planned by a
  // request still on its way), counting the seats other requests are taking: { owner, tbid }.
  seatHere(key, data) {
    const diceLess = data.gameType === 'diceLess';
    const quick = data.quick === true;
    const take = (id, free) => {
      const n = this.reserving.get(id) ?? 0;
      if (free - n <= 0) return null;
      this.reserving.set(id, n + 1);
      const t = this.hub.tables.get(id);
      if (t?.shared) this.send(this.redis.eval(TAKEN_HERE, { keys: [key], arguments: [`${this.pid}|${id}|`] }));
      return { owner: this.pid, tbid: id };
    };
    for (const t of this.hub.tables.values()) {
      if (t.kind === 'normal' && t.status === 'waiting' && t.maxSeat === data.maxSeat && t.fee === data.boot
        && t.diceLess === diceLess && t.quick === quick) {
        const seat = take(t.id, t.seatOrder.filter((si) => !t.seats.has(si)).length);
        if (seat) return seat;
      }
    }
    const plan = this.planned.get(key);
    if (plan && !this.hub.tables.has(plan.id)) return take(plan.id, plan.maxSeat);
    if (plan) this.planned.delete(key);
    return null;
  }

  // The request that took a seat here is done (seated or refused).
  reserved(tbid) {
    const n = (this.reserving.get(tbid) ?? 0) - 1;
    if (n > 0) this.reserving.set(tbid, n);
    else this.reserving.delete(tbid);
    for (const [key, plan] of this.planned) if (plan.id === tbid && this.hub.tables.has(tbid)) this.planned.delete(key);
  }

  // A new table is shown to the other processes when it still waits for players after `ms` (0:
  // shown at once by TAKE_SEAT), so players of one process meet at its own tables first and
  // players of several still meet when few are playing.
  shareLater(id, ms) {
    const table = () => this.hub.tables.get(id);
    if (ms <= 0) {
      setImmediate(() => { if (table()) table().shared = true; });
      return;
    }
    const timer = setTimeout(() => {
      const t = table();
      if (!t || t.status !== 'waiting' || t.isFull()) return;
      const free = t.seatOrder.filter((si) => !t.seats.has(si)).length;
      this.redis.eval(SHARE, { keys: [tableOpenKey(t), K.claims(this.pid)], arguments: [`${this.pid}|${id}|${free}`] })
        .then((ok) => { if (ok) t.shared = true; }, (err) => this.log.error(`redis: ${err.message}`));
    }, ms);
    timer.unref();
  }

  // Prepares the lobby to seat the user at its reserved table; false when that table is no longer
  // taking players.
  seatAt(uid, tbid) {
    if (!tbid) return true;
    const table = this.hub.tables.get(tbid);
    if (table && (table.status !== 'waiting' || table.isFull())) return false;
    this.hub.reservedTable.set(uid, tbid);
    return true;
  }

  // A record in memory is true while this process handles the user's requests (see
  // redis-store.js); it is dropped when they go elsewhere, and loaded again when they come back.
  async loaded(uid) {
    if (!this.store.getUser(uid)) await this.store.load(uid);
  }

  claim(key) {
    return this.redis.eval(CLAIM, { keys: [key, K.claims(this.pid)], arguments: [this.pid] }).then((n) => n === 1);
  }

  release(key) {
    return this.redis.eval(RELEASE, { keys: [key, K.claims(this.pid)], arguments: [this.pid] });
  }

  // The sign-in stays here; a table elsewhere is named in its answer as if it were local.
  async signIn(socket, raw, data) {
    const claimed = typeof data._id === 'string' ? data._id : '';
    await this.store.load(claimed);
    let owner = claimed ? await this.redis.get(K.ut(claimed)) : null;
    let standIn = null;
    let info = owner && owner !== this.pid ? await this.call(owner, 'peek', { uid: claimed }).catch(() => undefined) : null;
    // The table's process died: once it is settled, its tables live on (here or elsewhere).
    if (info === undefined && await this.afterSettled(owner)) {
      owner = await this.redis.get(K.ut(claimed));
      info = owner && owner !== this.pid ? await this.call(owner, 'peek', { uid: claimed }).catch(() => null) : null;
    }
    if (owner && owner !== this.pid) {
      if (info) {
        standIn = { id: info.tbid, kind: info.kind, status: info.status, seatOf: () => true, view: { gameType: () => info.gameType } };
        this.hub.userTable.set(claimed, standIn);
      }
    }
    try {
      await this.hub.handle(socket, raw);
    } finally {
      if (standIn && this.hub.userTable.get(claimed) === standIn) this.hub.userTable.delete(claimed);
    }
    const uid = socket.data.uid;
    if (!uid) return null;
    const at = uid === claimed ? owner : await this.redis.get(K.ut(uid));
    if (at && at !== this.pid) await this.call(at, 'attach', { uid, sid: socket.id }).catch(() => null);
    return null;
  }

  // ---- the hub's hooks ----------------------------------------------------------------------

  // Where the user sits at a table, on any process (its process id), or null.
  seatedAt(uid) {
    return this.redis.get(K.ut(uid));
  }

  claimCode(code) {
    return this.claim(K.code(code));
  }

  releaseCode(code) {
    this.send(this.release(K.code(code)));
  }

  // A message to the user wherever its connection is.
  toUser(uid, en, data) {
    this.io.to(`u:${uid}`).emit('res', { en, data });
  }

  bound(socket, uid) {
    socket.join(`u:${uid}`);
    // One connection per user across all processes: the newest sign-in wins.
    this.io.in(`u:${uid}`).except(socket.id).disconnectSockets(true);
  }

  gone(socket, uid) {
    if (this.hub.userTable.has(uid)) return;
    this.store.forget(uid);
    this.redis.get(K.ut(uid)).then((owner) => {
      if (owner && owner !== this.pid) return this.call(owner, 'gone', { uid, sid: socket.id });
      return null;
    }).catch(() => {});
  }

  seated(uid, table) {
    this.send(this.redis.set(K.ut(uid), this.pid));
    // The fee just paid, given back by whoever settles this process should it die.
    this.send(this.redis.hSet(K.held(this.pid), `${table.id}:${uid}`, table.fee));
  }

  unseated(uid, table) {
    // Left, refunded or paid by the table: the fee is no longer held for the user.
    if (table) this.send(this.redis.hDel(K.held(this.pid), `${table.id}:${uid}`));
    if (this.hub.userTable.has(uid)) return;
    this.send(this.redis.eval(DEL_IF, { keys: [K.ut(uid)], arguments: [this.pid] }));
    // The proxy stays for what the table still sends in this loop turn.
    setImmediate(() => {
      if (this.hub.userTable.has(uid)) return;
      const socket = this.hub.sockets.get(uid);
      if (socket?.remote) {
        this.hub.sockets.delete(uid);
        this.store.forget(uid);
      } else if (!socket) {
        this.store.forget(uid);
      }
    });
  }

  finished(table) {
    if (table.code) this.send(this.release(K.code(table.code)));
    if (table.kind === 'normal') this.closeOpen(table);
  }

  payPrizes(table, prizes) {
    for (const { uid, prize } of prizes) {
      const user = this.store.getUser(uid);
      if (user) this.store.update(uid, { coins: user.coins + prize });
    }
    this.hub.keeper?.flush(table); // the table's record is written before it is ended
    const fields = [...table.seats.values()].filter((s) => s.uid).map((s) => `${table.id}:${s.uid}`);
    this.send(this.redis.eval(PAY_PRIZES, {
      keys: [K.held(this.pid), K.dead(this.pid), TK.table(table.id), TK.tables(this.pid), ...prizes.map((p) => userKey(p.uid))],
      arguments: [this.pid, String(table.keptVersion ?? 0), table.id, String(fields.length), ...fields,
        ...prizes.map((p) => String(Math.trunc(p.prize)))],
    }).then((paid) => {
      if (paid) return;
      this.log.error(`cluster: table ${table.id} ended after another process took it over or settled this one; its prizes are not paid here`);
      for (const { uid } of prizes) this.store.forget(uid); // the copy counted a prize that was not paid
    }));
  }

  // ---- tables taken over --------------------------------------------------------------------

  // Another process owns the table now (this one stalled past its lease): it ends here without a
  // word, as its players play it on there.
  lost(table) {
    if (table.status === 'finished' || this.hub.tables.get(table.id) !== table) return;
    this.log.error(`cluster: table ${table.id} is owned by another process now; it ends here unchanged`);
    const seated = table.humans().map((s) => s.uid);
    table.abandon();
    for (const uid of seated) if (!this.hub.userTable.has(uid)) this.store.forget(uid);
  }

  // A table taken over lives here now: its seated players (their seats were moved to this process
  // by the settlement) are reached wherever they are connected.
  adopted(table, humans) {
    for (const uid of humans) {
      if (!this.hub.sockets.has(uid)) this.proxyFor(uid, null);
    }
  }

  // Plays on the tables taken over from a dead process; one whose state cannot be read is
  // refunded. Records of the players are loaded first: the table code reads them as it goes.
  async takeOver(from, ids) {
    for (const id of ids) {
      let loaded;
      try {
        loaded = await this.hub.keeper.load(id);
      } catch (err) {
        this.log.error(`cluster: table ${id} of process ${from} cannot be read here (${err.message}); its fees are refunded`);
        await this.refundTable(id);
        continue;
      }
      for (const s of loaded.state.seats) if (s.uid && !s.left) await this.store.load(s.uid);
      const table = this.hub.adopt(loaded.state, { refund: () => this.refundTable(id, loaded.version) });
      if (table) table.keptVersion = loaded.version;
    }
    if (ids.length > 0) this.log.warn(`cluster: took over ${ids.length} tables of process ${from}`);
  }

  async refundTable(id, version = null) {
    const v = version ?? Number(await this.redis.hGet(TK.table(id), 'version'));
    const refunds = await this.redis.eval(REFUND_TABLE, {
      keys: [K.held(this.pid), TK.table(id), TK.tables(this.pid)], arguments: [this.pid, String(v), id],
    });
    this.refunded(refunds ?? []);
  }

  // Players whose fees went back: told wherever they are connected, and reloaded everywhere.
  refunded(list) {
    const paid = [];
    for (let i = 0; i < list.length; i += 2) paid.push({ uid: list[i], coins: Number(list[i + 1]) });
    for (const { uid, coins } of paid) {
      this.io.to(`u:${uid}`).emit('res', { en: 'RJTN', data: {} });
      this.io.to(`u:${uid}`).emit('res', { en: 'UC', data: { coins } });
    }
    this.notifyChanged(paid.map((p) => p.uid));
    return paid;
  }

  // A public table stops taking players (its empty seats went to computer players, or it ended).
  closeOpen(table) {
    this.send(this.redis.eval(CLOSE, { keys: [tableOpenKey(table)], arguments: [`${this.pid}|${table.id}|`] }));
  }

  // A player left a public table before its start: the seat is offered again.
  seatFreed(table) {
    if (table.kind !== 'normal' || table.status !== 'waiting') return;
    this.send(this.redis.eval(REOPEN, { keys: [tableOpenKey(table), K.claims(this.pid)], arguments: [`${this.pid}|${table.id}`] }));
  }

  // A seat whose connection is on another process: what the table sends it goes to its room.
  proxyFor(uid, sid) {
    const current = this.hub.sockets.get(uid);
    if (current?.remote) {
      current.sid = sid;
      return current;
    }
    if (current) {
      current.data.uid = null;
      current.disconnect(true);
    }
    const room = `u:${uid}`;
    const proxy = {
      remote: true,
      id: room,
      sid,
      connected: true,
      data: { uid, badLogged: 0 },
      emit: (ev, payload) => this.io.to(room).emit(ev, payload),
      disconnect: () => {},
    };
    this.hub.sockets.set(uid, proxy);
    return proxy;
  }

  // ---- calls between processes --------------------------------------------------------------

  call(pid, op, args) {
    const id = `${this.pid}:${++this.seq}`;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.calls.delete(id);
        reject(new Error(`${op} timed out`));
      }, CALL_TIMEOUT_MS);
      this.calls.set(id, { resolve, reject, timer });
      this.redis.publish(K.node(pid), JSON.stringify({ id, from: this.pid, op, args })).then((n) => {
        if (n === 0) this.settle(id, new Error('no such process'));
      }, (err) => this.settle(id, err));
    });
  }

  settle(id, err, result) {
    const c = this.calls.get(id);
    if (!c) return;
    this.calls.delete(id);
    clearTimeout(c.timer);
    if (err) c.reject(err);
    else c.resolve(result);
  }

  async onMessage(text) {
    let msg;
    try {
      msg = JSON.parse(text);
    } catch {
      return;
    }
    if (msg.re) return this.settle(msg.re, msg.error ? new Error(msg.error) : null, msg.result);
    let reply;
    try {
      if (!(await this.leased())) throw new Error('this process no longer holds its lease');
      reply = { re: msg.id, result: await this.ops[msg.op]?.call(this, msg.args) ?? null };
    } catch (err) {
      this.log.error(`cluster: ${msg.op} from ${msg.from} failed: ${err.stack || err}`);
      reply = { re: msg.id, error: String(err.message || err) };
    }
    this.send(this.redis.publish(K.node(msg.from), JSON.stringify(reply)));
  }

  ops = {
    async req({ uid, sid, raw, tbid = null }) {
      const msg = peek(raw);
      await this.loaded(uid);
      if (!this.seatAt(uid, tbid)) return 'elsewhere';
      const proxy = this.proxyFor(uid, sid);
      await this.hub.handle(proxy, raw);
      this.hub.reservedTable.delete(uid);
      this.unseated(uid, null);
      return true;
    },

    peek({ uid }) {
      const table = this.hub.userTable.get(uid);
      if (!table || (table.kind === 'normal' && table.status === 'waiting')) return null;
      return { tbid: table.id, kind: table.kind, status: table.status, gameType: table.view.gameType() };
    },

    // The user signed in on another process: its seat here is reached there from now on.
    async attach({ uid, sid }) {
      await this.store.load(uid);
      this.proxyFor(uid, sid);
      const waiting = this.hub.userTable.get(uid);
      if (waiting && waiting.kind === 'normal' && waiting.status === 'waiting') this.hub.leaveTable(uid);
      this.unseated(uid, null);
      return true;
    },

    gone({ uid, sid }) {
      const proxy = this.hub.sockets.get(uid);
      if (!proxy?.remote || proxy.sid !== sid) return false;
      this.hub.sockets.delete(uid);
      this.hub.dropped(uid);
      this.unseated(uid, null);
      return true;
    },
  };

  // ---- leases: a process that died without stopping ---------------------------------------

  async renew() {
    const sent = Date.now();
    const state = await this.redis.eval(RENEW, {
      keys: [K.alive(this.pid), K.dead(this.pid), K.nodes], arguments: [this.pid, String(LEASE_MS)],
    });
    if (this.stopping) return;
    if (state === 'dead') return this.settledElsewhere();
    this.leaseUntil = sent + LEASE_MS - LEASE_MARGIN_MS;
    const waiting = this.waiting;
    this.waiting = [];
    for (const fn of waiting) fn(true);
  }

  // Whether this process may act on its tables now; otherwise `fn(held)` runs once the next
  // renewal has told (held false: the tables were taken over meanwhile).
  paused(fn) {
    if (!this.started || Date.now() < this.leaseUntil) return false;
    this.waiting.push(fn);
    return true;
  }

  // Resolves true while the lease holds, else after the next renewal (false: taken over).
  leased() {
    if (!this.started || Date.now() < this.leaseUntil) return true;
    return new Promise((resolve) => this.waiting.push(resolve));
  }

  // This process stalled past its lease and another settled it: its tables were taken over (or
  // refunded), so they end here without a word and without paying anything.
  settledElsewhere() {
    const tables = [...this.hub.tables.values()].filter((t) => t.status !== 'finished');
    this.log.error(`cluster: this process missed its lease and was settled by another; its ${tables.length} tables `
      + 'go on elsewhere or were refunded, and end here unchanged');
    for (const table of tables) {
      const seated = table.humans().map((s) => s.uid);
      table.abandon();
      for (const uid of seated) if (!this.hub.userTable.has(uid)) this.store.forget(uid);
    }
    const waiting = this.waiting;
    this.waiting = [];
    for (const fn of waiting) fn(false);
    this.send(this.redis.del(K.dead(this.pid)));
  }

  // Settles every process whose lease has lapsed. The script runs once per dead process: the
  // first living process to run it takes over the tables, the others find nothing left.
  async sweep() {
    const nodes = await this.redis.sMembers(K.nodes);
    for (const pid of nodes) {
      if (pid === this.pid || (await this.redis.exists(K.alive(pid)))) continue;
      const found = await this.redis.eval(SETTLE, {
        keys: [K.alive(pid), K.held(pid), K.claims(pid), K.nodes, K.dead(pid), TK.tables(pid),
          K.held(this.pid), TK.tables(this.pid), K.claims(this.pid)],
        arguments: [pid, this.pid],
      });
      if (!found) continue;
      const count = Number(found[0]);
      const ids = found.slice(1, 1 + count);
      const paid = this.refunded(found.slice(1 + count));
      this.log.warn(`cluster: process ${pid} stopped answering; ${ids.length} of its tables go on here, `
        + `${paid.length} fees were refunded`);
      await this.takeOver(pid, ids);
    }
  }

  // Waits until a process that does not answer has lost its lease and been settled (by this
  // process or another). False when it still holds its lease after a whole lease's time.
  async afterSettled(pid) {
    const until = Date.now() + LEASE_MS + 2 * RENEW_MS;
    while (Date.now() < until) {
      if (!(await this.redis.exists(K.alive(pid)))) {
        this.settling ??= this.sweep().finally(() => { this.settling = null; });
        await this.settling;
        return true;
      }
      await new Promise((resolve) => setTimeout(resolve, SETTLE_POLL_MS));
    }
    return false;
  }

  // Coins changed in Redis by another process: every process holding a copy of these users
  // loads them again.
  notifyChanged(uids) {
    if (uids.length > 0) this.send(this.redis.publish(K.everyone, JSON.stringify({ op: 'reload', uids, from: this.pid })));
  }

  onNotice(text) {
    let msg;
    try {
      msg = JSON.parse(text);
    } catch {
      return;
    }
    if (msg.op !== 'reload' || !Array.isArray(msg.uids)) return;
    for (const uid of msg.uids) {
      if (typeof uid === 'string' && this.store.getUser(uid)) this.send(this.store.load(uid));
    }
  }

  // ---- stopping -----------------------------------------------------------------------------

  // A stop hands this process's stored tables on: their last state is written and the lease given
  // up, so the next sweep of a living process (or of the next one to start) takes them over and
  // their players rejoin there. A table that cannot be handed on (nothing is stored without a
  // shared key; a public table that has not started) ends with its fees given back.
  async stop() {
    this.stopping = true;
    clearInterval(this.leaseTimer);
    const handed = [...this.hub.tables.values()].filter((t) => t.status !== 'finished' && this.hub.resumable(t)).length;
    const refunded = this.hub.endTablesForStop();
    this.notifyChanged(refunded);
    this.hub.keeper?.flush();
    if (handed > 0) {
      this.log.info(`cluster: ${handed} tables stored for another process to take over`);
      this.send(this.redis.del(K.alive(this.pid)));
    } else {
      // A clean stop with nothing to hand on leaves nothing to settle.
      this.send(this.redis.multi().sRem(K.nodes, this.pid)
        .del([K.alive(this.pid), K.held(this.pid), K.claims(this.pid), TK.tables(this.pid)]).exec());
    }
    await Promise.allSettled([this.redis.ping(), this.pub.ping()]);
  }

  // After socket.io has closed (its adapter unsubscribes on closing).
  async close() {
    clearInterval(this.leaseTimer);
    for (const c of this.calls.values()) clearTimeout(c.timer);
    const clients = [this.inbox, this.sub, this.pub, this.redis];
    for (const c of clients) if (c.isOpen && !c.isReady) c.destroy();
    await Promise.allSettled(clients.filter((c) => c.isReady).map((c) => c.close()));
  }

  send(promise) {
    promise.catch((err) => this.log.error(`redis: ${err.message}`));
  }
}
