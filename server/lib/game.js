// The hub of the game server: signed-in sockets, tables, and the dispatch of every request.
import { randomBytes } from 'node:crypto';
import { BadRequest, parseEnvelope } from './fields.js';
import { accountHandlers } from './account.js';
import { lobbyHandlers } from './lobby.js';
import { playHandlers } from './play.js';
import { shopHandlers } from './shop.js';
import { diceHandlers } from './dice-requests.js';
import { Cheat } from './cheat.js';
import { Table } from './table.js';
import { maintenanceOn } from './config.js';
import { StepQueue } from './steps.js';
import { RequestBucket } from './limits.js';
import { Features } from './features.js';
import { restoreTable, seatedHumans } from './table-state.js';

const BAD_LOG_BUDGET = 20; // bad requests logged per socket before it goes quiet
const STEPS_PER_FLUSH = 10000; // zero-delay steps run by one flush; the rest wait for the next
// Requests a socket may send before it has signed in: the sign-in and what it needs first.
const BEFORE_SIGN_IN = new Set(['SP', 'GETNONCE']);
const CUT_AFTER_MS = 500; // a connection disconnected for flooding is cut this long after
// The heartbeat goes out in slices spread over its interval: one "HB" to every connection at once
// held the event loop for tens of milliseconds with thousands connected.
const HB_SLICES = 50;

// What a player whose table a server stop ended is told at the next sign-in.
function stopNotice(fee) {
  return fee > 0
    ? `The game server restarted during your game, so the table ended. Your entry fee of ${fee} coins has been given back.`
    : 'The game server restarted during your game, so the table ended.';
}

export class Game {
  constructor({ settings, store, dice, avatars, identity, log, baseUrl, trust, clock = Date.now }) {
    this.settings = settings;
    this.identity = identity; // checks Google ID tokens
    this.store = store;
    this.dice = dice;
    this.avatars = avatars;
    this.log = log;
    this.baseUrl = baseUrl; // function giving the address of the configuration port
    this.trust = trust; // { store, ads }: public keys of the receipts' and reward tokens' signers
    // Milliseconds: the clock of the request rate, the chat limits, play again, daily rewards and
    // weeks.
    this.now = clock;
    this.sockets = new Map(); // uid -> socket
    this.userTable = new Map(); // uid -> table
    this.tables = new Map(); // id -> table
    this.codes = new Map(); // room code -> private table
    this.timers = new Set();
    this.held = new Map(); // connection -> its transport, holding this loop turn's messages
    this.inbox = []; // requests read in this loop turn, not handled yet
    this.flushes = 0; // flushes so far: the clock of `socket.data.served`
    this.steps = new StepQueue((err) => this.log.error(`step failed: ${err.stack || err}`));
    this.flushPending = false; // a flush is scheduled for the end of this loop turn
    this.cluster = null; // set when several processes share the game world (cluster.js)
    this.reservedTable = new Map(); // uid -> the public table the cluster took a seat at for it
    this.keeper = null; // where tables are stored to outlive the process (table-keeper.js)
    this.features = new Features(this); // chat, play again, stats, leaderboard, daily reward, profile
    this.handlers = {
      ...accountHandlers(this),
      ...lobbyHandlers(this),
      ...playHandlers(this),
      ...shopHandlers(this),
      ...diceHandlers(this),
      ...this.features.handlers(),
    };
    this.nextFair = null; // test control: the id and secret of the next table
    this.cheatMode = 'none'; // test control: how the tables made from now on cheat (lib/cheat.js)
    this.restartHeartbeat();
  }

  // ---- plumbing -----------------------------------------------------------------------------

  later(ms, fn) {
    const h = setTimeout(() => {
      this.timers.delete(h);
      fn();
    }, Math.max(0, ms));
    this.timers.add(h);
  }

  restartHeartbeat() {
    clearInterval(this.heartbeat);
    const ms = this.settings.game.heartbeatMs;
    this.beatSlice = 0;
    if (ms > 0) this.heartbeat = setInterval(() => this.beat(), ms / HB_SLICES);
  }

  // One slice of the connections: each gets its "HB" once every heartbeatMs.
  beat() {
    const slice = this.beatSlice;
    this.beatSlice = (slice + 1) % HB_SLICES;
    let i = 0;
    for (const socket of this.sockets.values()) {
      if (i++ % HB_SLICES === slice && !socket.remote) socket.emit('res', { en: 'HB', data: {} });
    }
  }

  // The server stops: every table not finished ends, its fees go back to the people seated, and
  // each of them is told why at the next sign-in. Returns the users refunded.
  // A table that is stored plays on after the stop instead (see keepTable): it is left as it is.
  endTablesForStop() {
    const refunded = [];
    for (const table of [...this.tables.values()]) {
      if (table.status === 'finished' || this.resumable(table)) continue;
      const seated = table.close(stopNotice);
      this.log.info(`table ${table.id} ended: its server stopped; fees refunded to ${seated.map((s) => s.name).join(', ') || 'nobody'}`);
      refunded.push(...seated.map((s) => s.uid));
    }
    return refunded;
  }

  stop() {
    clearInterval(this.heartbeat);
    this.features.stop();
    this.steps.clear();
    this.release();
    for (const h of this.timers) clearTimeout(h);
    this.timers.clear();
    for (const t of [...this.tables.values()]) t.clearTimers();
  }

  ppUrl(avatar) {
    return `${this.baseUrl()}/avatars/${avatar}.png`;
  }

  inviteLink(code) {
    return `${this.baseUrl()}/ludo/join?code=${code}&type=private`;
  }

  send(uid, en, data) {
    const socket = this.sockets.get(uid);
    if (socket) this.emit(socket, en, data);
  }

  // One message to several users, encoded once for all of them.
  // Users whose connection is on another process are reached through their rooms.
  sendAll(uids, en, data) {
    const ids = [];
    const rooms = [];
    for (const uid of uids) {
      const socket = this.sockets.get(uid);
      if (!socket) continue;
      if (socket.remote) {
        rooms.push(socket.id);
        continue;
      }
      this.batch(socket);
      ids.push(socket.id);
    }
    if (ids.length > 0) this.io.local.to(ids).emit('res', { en, data });
    if (rooms.length > 0) this.io.to(rooms).emit('res', { en, data });
  }

  // What a request's handling (or a timer's step) sends to one connection leaves in one write.
  // At the connection's first message its transport is marked busy, so that the connection keeps
  // the packets in its write buffer; the flush after the request, or at the end of the loop turn,
  // runs the zero-delay steps that are due and then hands each buffer to its socket in one
  // corked write.
  batch(socket) {
    socket.data.served = this.flushes;
    const conn = socket.conn;
    const transport = conn?.transport;
    if (!transport?.writable || transport.name !== 'websocket' || this.held.has(conn)) return;
    transport.writable = false;
    this.held.set(conn, transport);
    this.flushSoon();
  }

  // A step due at once runs at the next flush, before the messages held so far leave, so what it
  // sends (the next turn after a move) joins them in the same write.
  soon(fn) {
    const step = this.steps.add(fn);
    this.flushSoon();
    return step;
  }

  flushSoon() {
    if (this.flushPending) return;
    this.flushPending = true;
    setImmediate(() => {
      this.flushPending = false;
      this.flush();
    });
  }

  flush() {
    this.flushes += 1;
    this.steps.run(STEPS_PER_FLUSH);
    if (this.steps.size > 0) this.flushSoon();
    this.release();
  }

  release() {
    for (const [conn, transport] of this.held) {
      transport.writable = true;
      const raw = transport.socket?._socket;
      raw?.cork();
      conn.flush();
      raw?.uncork();
    }
    this.held.clear();
  }

  emit(socket, en, data) {
    this.batch(socket);
    socket.emit('res', { en, data });
  }

  maintenance() {
    return maintenanceOn(this.settings);
  }

  // Every process announces to its own connections (each reloads its own configuration).
  broadcastMaintenance(io) {
    io.local.emit('res', { en: 'MAINTENANCE', data: { flag: this.maintenance() } });
  }

  // ---- sockets ------------------------------------------------------------------------------

  attach(socket) {
    socket.data.badLogged = 0;
    socket.data.served = 0;
    socket.on('req', (raw) => {
      if (this.admit(socket)) this.queueRequest(socket, raw);
    });
    socket.on('disconnect', () => {
      this.drainInbox(); // what the connection sent before it went is handled first
      this.onDisconnect(socket);
    });
  }

  // The request rate of one connection (see limits.js): a request past it is dropped, unread.
  admit(socket) {
    const limits = this.settings.limits ?? {};
    if (!(limits.requestsPerSecond > 0)) return true;
    const now = this.now();
    socket.data.bucket ??= new RequestBucket(limits, now);
    const verdict = socket.data.bucket.take(now);
    if (verdict === 'ok') return true;
    const who = socket.data.uid || socket.id;
    if (verdict === 'warn') {
      this.log.warn(`rate limit: ${who} sends more than ${limits.requestsPerSecond} requests a second; `
        + 'its requests are dropped');
      this.emit(socket, 'RATE_LIMIT', { msg: 'Too many requests. Slow down, or the connection will be closed.' });
    } else if (verdict === 'disconnect' && socket.connected) {
      this.log.warn(`rate limit: ${who} kept sending past the limit; disconnected`);
      socket.disconnect(true);
      // Nothing more of it is read: what it has sent meanwhile would keep the event loop busy
      // until its close reached us. Its close is not waited for either: the connection is cut
      // once the disconnect has had time to leave.
      const ws = socket.conn?.transport?.socket;
      ws?._socket?.pause();
      setTimeout(() => ws?.terminate?.(), CUT_AFTER_MS);
    }
    return false;
  }

  bad(socket, reason) {
    socket.data.badLogged += 1;
    if (socket.data.badLogged <= BAD_LOG_BUDGET) {
      this.log.warn(`bad request from ${socket.data.uid || socket.id}: ${reason}`);
    } else if (socket.data.badLogged === BAD_LOG_BUDGET + 1) {
      this.log.warn(`bad request from ${socket.data.uid || socket.id}: further bad requests are not logged`);
    }
  }

  // The requests read in one loop turn are handled at its end, those of the connections that
  // were answered longest ago first: the order in which the kernel reports readable sockets
  // favours those just read, which under load left some tables waiting twice as long as others.
  // Each connection's own requests keep their order (the sort is stable).
  queueRequest(socket, raw) {
    this.inbox.push({ socket, raw, served: socket.data.served });
    if (this.inbox.length === 1) setImmediate(() => this.drainInbox());
  }

  drainInbox() {
    if (this.inbox.length === 0) return;
    const due = this.inbox;
    this.inbox = [];
    due.sort((a, b) => a.served - b.served);
    for (const { socket, raw } of due) this.onRequest(socket, raw);
  }

  // A handler may answer later (a sign-in that checks an identity token): the socket's next
  // requests wait for it, so every socket's requests are still handled in the order they came.
  onRequest(socket, raw) {
    const run = () => (this.cluster
      ? this.cluster.request(socket, raw).catch((err) => this.log.error(`request failed: ${err.stack || err}`))
      : this.handle(socket, raw));
    if (socket.data.pending) {
      socket.data.pending = socket.data.pending.then(run);
    } else {
      // With several processes, a request at a table of this process skips the cluster's
      // asynchronous routing (undefined: it cannot).
      const here = this.cluster?.requestHere(socket, raw);
      const later = here === undefined ? run() : here;
      if (!later) return;
      socket.data.pending = later;
    }
    const mine = socket.data.pending;
    mine.then(() => {
      if (socket.data.pending === mine) socket.data.pending = null;
    });
  }

  // parsed: the envelope already read from raw.
  handle(socket, raw, parsed = null) {
    let en;
    try {
      const msg = parsed ?? parseEnvelope(raw);
      en = msg.en;
      const handler = Object.hasOwn(this.handlers, en) ? this.handlers[en] : null;
      if (!handler) throw new BadRequest(`unknown request "${en}"`);
      const uid = socket.data.uid;
      if (!BEFORE_SIGN_IN.has(en) && !uid) throw new BadRequest(`"${en}" before sign-up`);
      const user = uid ? this.store.getUser(uid) : null;
      if (!BEFORE_SIGN_IN.has(en) && !user) throw new BadRequest(`"${en}" from an unknown user`);
      const refusal = handler({ socket, uid, user }, msg.data);
      if (refusal instanceof Promise) return refusal.then((r) => this.refused(socket, en, r), (err) => this.failed(socket, en, err));
      this.refused(socket, en, refusal);
    } catch (err) {
      this.failed(socket, en, err);
    } finally {
      this.flush(); // the answer leaves now, not after the other requests of this loop turn
    }
    return null;
  }

  refused(socket, en, refusal) {
    if (typeof refusal === 'string') this.bad(socket, `"${en}": ${refusal}`);
  }

  failed(socket, en, err) {
    if (err instanceof BadRequest) this.bad(socket, en ? `"${en}": ${err.message}` : err.message);
    else this.log.error(`request ${en ?? '?'} failed: ${err.stack || err}`);
  }

  bind(socket, uid) {
    const old = this.sockets.get(uid);
    if (old && old !== socket) {
      old.data.uid = null;
      old.disconnect(true); // one connection per user: the newest sign-in wins
    }
    if (socket.data.uid && socket.data.uid !== uid && this.sockets.get(socket.data.uid) === socket) {
      this.sockets.delete(socket.data.uid);
    }
    socket.data.uid = uid;
    this.sockets.set(uid, socket);
    this.cluster?.bound(socket, uid);
  }

  onDisconnect(socket) {
    const uid = socket.data.uid;
    if (!uid || this.sockets.get(uid) !== socket) return;
    this.sockets.delete(uid);
    this.dropped(uid);
    this.features.disconnected(uid);
    this.cluster?.gone(socket, uid);
  }

  // Nothing is at stake yet at a public table that has not started: free the seat.
  dropped(uid) {
    const table = this.userTable.get(uid);
    if (table && table.kind === 'normal' && table.status === 'waiting') this.leaveTable(uid);
  }

  isConnected(uid) {
    return this.sockets.has(uid);
  }

  // ---- tables -------------------------------------------------------------------------------

  createTable(fields) {
    const fixed = this.nextFair;
    this.nextFair = null;
    const table = new Table(this, {
      id: fixed?.tableId ?? randomBytes(8).toString('hex'),
      secret: fixed?.secret ?? null,
      cheat: Cheat.make(this.cheatMode),
      ...fields,
    });
    this.tables.set(table.id, table);
    if (table.code) this.codes.set(table.code, table);
    return table;
  }

  seatUser(table, user, dice = {}) {
    this.features.seated(user.id);
    const seat = table.addHuman(user, dice);
    this.userTable.set(user.id, table);
    this.cluster?.seated(user.id, table);
    this.keepTable(table, { now: table.status === 'waiting' });
    return seat;
  }

  // ---- tables that outlive the process ------------------------------------------------------

  // Whether the table plays on after a stop: it is stored, and it is not a public table that has
  // not started (whose seats bots would have taken by then).
  resumable(table) {
    return Boolean(this.keeper && table.kept) && !(table.kind === 'normal' && table.status === 'waiting');
  }

  // now: written at once (a seat taken or given back before the start, whose fee moved now).
  keepTable(table, { now = false } = {}) {
    if (!this.keeper || table.status === 'finished') return;
    if (now) this.keeper.keepNow(table);
    else this.keeper.keep(table);
  }

  seatLeftKept(table, si) {
    this.keeper?.seatLeft(table, si);
  }

  // Every table the last run of this process stored plays on (one process and its database).
  resumeKept() {
    if (!this.keeper?.loadAll) return;
    let resumed = 0;
    for (const { id, state, error } of this.keeper.loadAll()) {
      if (error) {
        this.log.error(`table ${id}: its stored state cannot be read (${error}); it is kept for an operator`);
        continue;
      }
      if (this.adopt(state)) resumed += 1;
    }
    if (resumed > 0) this.log.info(`resumed ${resumed} stored tables`);
  }

  // Makes a stored table live here: its seats are this process's again and its turn goes on. A
  // public table that had not started has its fees given back instead (bots would have taken its
  // seats by now). Returns the table, or null when it was refunded.
  adopt(state, { refund = (uids) => this.refundStored(state, uids) } = {}) {
    const humans = seatedHumans(state);
    if (state.kind === 'normal' && state.status === 'waiting') {
      refund(humans);
      this.log.info(`table ${state.id} had not started when its server stopped; fees refunded to ${humans.length} players`);
      return null;
    }
    const table = restoreTable(this, state);
    this.tables.set(table.id, table);
    if (table.code) this.codes.set(table.code, table);
    for (const uid of humans) this.userTable.set(uid, table);
    this.cluster?.adopted(table, humans);
    table.resume();
    this.log.info(`table ${table.id} resumed: ${table.status}, turn of seat ${table.turn?.seat ?? '-'}`);
    return table;
  }

  refundStored(state, uids) {
    this.keeper.settle({ id: state.id }, () => {
      for (const uid of uids) this.store.addCoins(uid, state.fee);
    });
  }

  onUserLeft(uid, table) {
    if (this.userTable.get(uid) === table) this.userTable.delete(uid);
    this.cluster?.unseated(uid, table);
  }

  // With several processes the prizes are paid in one script with the release of the fees the
  // table holds, so that a table another process has refunded pays nothing.
  payPrizes(table, prizes) {
    if (this.cluster) return this.cluster.payPrizes(table, prizes);
    const pay = () => {
      for (const { uid, prize } of prizes) this.store.addCoins(uid, prize);
    };
    // A stored table's prizes and the end of its record are one transaction.
    if (this.keeper) this.keeper.settle(table, pay);
    else pay();
    return null;
  }

  onFinished(table) {
    this.keeper?.forget(table);
    for (const s of table.seats.values()) if (s.uid) this.onUserLeft(s.uid, table);
    this.tables.delete(table.id);
    if (table.code && this.codes.get(table.code) === table) this.codes.delete(table.code);
    this.dice.forget(table.id);
    this.cluster?.finished(table);
  }

  // The user leaves whatever table it sits at: before the start with its fee back, after the
  // start forfeiting its seat.
  leaveTable(uid) {
    const table = this.userTable.get(uid);
    if (!table) return false;
    if (table.status === 'waiting') {
      const seat = table.removeWaiting(uid);
      this.userTable.delete(uid);
      this.cluster?.unseated(uid, table);
      if (seat) this.cluster?.seatFreed(table);
      if (seat) {
        // The fee goes back with the stored table's seat: never both kept and refunded.
        const refund = () => {
          this.store.addCoins(uid, table.fee);
          this.keepTable(table, { now: true });
        };
        if (this.keeper?.atomically) this.keeper.atomically(refund);
        else refund();
        this.send(uid, 'UC', { coins: this.store.getUser(uid).coins });
        if (table.kind === 'private') table.broadcast('LT', { si: seat.si });
      }
      if (table.humans().length === 0) table.abandon();
      return true;
    }
    table.removeSeat(table.seatOf(uid)?.si, 'left');
    this.userTable.delete(uid);
    return true;
  }

  snapshot() {
    return [...this.tables.values()].map((t) => ({
      _id: t.id,
      kind: t.kind,
      gameType: t.view.gameType(),
      code: t.code,
      status: t.status,
      maxSeat: t.maxSeat,
      entryFee: t.fee,
      winScore: t.winScore,
      turn: t.turn ? { si: t.turn.seat, stage: t.turn.stage, dice: t.turn.dice, sixes: t.turn.sixes } : null,
      ...(t.diceLess ? { sequence: t.sequence ? [...t.sequence] : null, sequenceIndex: t.sequenceIndex } : {}),
      seats: t.seatOrder.filter((si) => t.seats.has(si)).map((si) => {
        const s = t.seats.get(si);
        return {
          si, uid: s.uid, bot: s.bot, name: s.name, tokens: [...s.tokens], score: t.scoreOf(s),
          captures: s.captures, timeOutCount: s.timeOutCount, left: s.left,
          connected: s.uid ? this.isConnected(s.uid) : null,
        };
      }),
      quick: t.quick,
    }));
  }
}
