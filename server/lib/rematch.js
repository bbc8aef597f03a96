// Play again from the result card ("PLAYAGAIN").
//
// - A public table: a new table of the same seats, fee, kind and speed, asked for at once (a
//   "PLAY_GAME" of those values).
// - A private table: the people still at the finished table form a group. When every one of them
//   has asked within `playAgainWaitMs` of the first one, they sit together at a new private table
//   (a new room code, the same seats in the same order) and the game starts. Each tap tells the
//   group who is waiting for whom; a decline, a leave (a drop, a seat taken elsewhere) or the end
//   of the wait ends it for everybody, with the reason.
// Fees are taken as at any new table, when the new table is made. A member who cannot pay is
// told so ("ERROR", and "PLAYAGAIN" refused), and the group waits on for the rest of its time.
//
// With several processes a group lives where its table finished; its requests are forwarded
// there (cluster.js) through the record `ludo:again:<table id>`.
import { randomInt } from 'node:crypto';
import { bool, diceRequest, str } from './fields.js';
import { settle } from './settle.js';

const OFFER_MS = 10 * 60 * 1000; // a finished table can be asked for again this long
const CODE_CHARS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789';
const CODE_TRIES = 50;

const ENDS = {
  declined: (name) => `${name} does not want to play again.`,
  left: (name) => `${name} has left.`,
  timeout: () => 'Not everybody asked to play again in time.',
  alone: () => 'The other players have left the table.',
  gone: () => 'This game can no longer be played again.',
};
const SHORT_OF_COINS = 'You do not have enough coins to play again.';

const againKey = (tbid) => `ludo:again:${tbid}`;

function drawCode() {
  return Array.from({ length: 5 }, () => CODE_CHARS[randomInt(CODE_CHARS.length)]).join('');
}

// The "PLAY_GAME" that asks for a public table like the finished one.
function publicRequest(offer, data) {
  return {
    maxSeat: offer.maxSeat,
    boot: offer.fee,
    ...(offer.diceLess ? { gameType: 'diceLess' } : {}),
    ...(data.diceSeed !== undefined ? { diceSeed: data.diceSeed } : {}),
    ...(data.diceProtocol !== undefined ? { diceProtocol: data.diceProtocol } : {}),
    quick: offer.quick,
  };
}

class Group {
  constructor(table, seats) {
    this.tbid = table.id;
    this.fee = table.fee;
    this.maxSeat = table.maxSeat;
    this.quick = table.quick;
    this.adminId = table.adminId;
    // state: 'asked' (not tapped yet), 'ready', 'coins' (tapped, short of the fee)
    this.members = new Map(seats.map((s) => [s.uid, { uid: s.uid, si: s.si, name: s.name, state: 'asked', dice: {}, sid: null }]));
    this.tapped = false;
    this.deadline = 0;
    this.timer = null;
    this.over = false;
  }

  inSeatOrder() {
    return [...this.members.values()].sort((a, b) => a.si - b.si);
  }
}

export class Rematch {
  constructor(hub) {
    this.hub = hub;
    this.offers = new Map(); // uid -> what the user may ask for again (the last table it finished)
    this.groups = new Set(); // private groups still waiting
    this.prunedAt = 0;
  }

  stop() {
    for (const group of this.groups) clearTimeout(group.timer);
    this.groups.clear();
  }

  get waitMs() {
    return this.hub.settings.game.playAgainWaitMs;
  }

  // ---- the offer, at the result ---------------------------------------------------------------

  offer(table, ranking) {
    this.prune();
    const present = ranking.map((r) => r.seat).filter((s) => s.uid && !s.left);
    const offer = {
      tbid: table.id, kind: table.kind, maxSeat: table.maxSeat, fee: table.fee, diceLess: table.diceLess,
      quick: table.quick, at: this.hub.now(), group: null,
    };
    if (table.kind === 'private') {
      offer.group = new Group(table, present);
      this.groups.add(offer.group);
      this.arm(offer.group); // an offer nobody takes lapses too
    }
    for (const s of present) this.offers.set(s.uid, offer);
    const { cluster } = this.hub;
    if (cluster) {
      const record = { ...offer, group: undefined, owner: cluster.pid, members: present.map((s) => s.uid) };
      cluster.send(cluster.redis.set(againKey(table.id), JSON.stringify(record), { PX: OFFER_MS }));
    }
  }

  // Offers of users who never came back (a seat kept through a drop, a connection on another
  // process) are dropped once they are too old to be taken, at most once a minute.
  prune() {
    const now = this.hub.now();
    if (now - this.prunedAt < 60000) return;
    this.prunedAt = now;
    for (const [uid, offer] of this.offers) if (!offer.group && now - offer.at > OFFER_MS) this.offers.delete(uid);
  }

  // With several processes: where a "PLAYAGAIN" is handled. { owner } for a private table's
  // group, { play } (a "PLAY_GAME") or { drop } for a public one, null: here, as unknown.
  async routeOf(uid, data) {
    if (typeof data.tbid !== 'string' || data.tbid.length > 64) return null;
    const text = await this.hub.cluster.redis.get(againKey(data.tbid));
    const record = text ? JSON.parse(text) : null;
    if (!record || !record.members.includes(uid)) return null;
    if (record.kind === 'private') return { owner: record.owner };
    return data.yes === false ? { drop: true } : { play: publicRequest(record, data) };
  }

  // ---- the request ----------------------------------------------------------------------------

  handlers() {
    return {
      // {"tbid": the finished table, "yes"?: false to decline, "diceSeed"? or "diceProtocol"?, as at "CPT"}
      PLAYAGAIN: (ctx, data) => {
        const { socket, user } = ctx;
        const tbid = str(data, 'tbid', { max: 64 });
        const yes = bool(data, 'yes', { optional: true }) ?? true;
        const dice = diceRequest(data);
        const offer = this.offers.get(user.id);
        if (!offer || offer.tbid !== tbid || this.hub.now() - offer.at > OFFER_MS) {
          if (!yes) return null;
          this.hub.emit(socket, 'PLAYAGAIN', { tbid, status: 'ended', reason: 'gone', msg: ENDS.gone() });
          return 'no finished table to play again';
        }
        if (!offer.group) {
          this.offers.delete(user.id);
          return yes ? this.hub.handlers.PLAY_GAME(ctx, publicRequest(offer, data)) : null;
        }
        return this.answer(offer.group, socket, user, yes, dice);
      },
    };
  }

  answer(group, socket, user, yes, dice) {
    const member = group.members.get(user.id);
    if (!yes) return this.end(group, 'declined', member);
    if (group.members.size < 2) return this.end(group, 'alone');
    // On one process a member without a connection (it dropped before the end) cannot tap.
    const away = this.hub.cluster ? null : [...group.members.values()].find((m) => !this.hub.sockets.has(m.uid));
    if (away) return this.end(group, 'left', away);
    if (this.hub.maintenance()) {
      this.hub.emit(socket, 'MAINTENANCE', { flag: true });
      return null;
    }
    member.dice = dice;
    member.sid = socket.sid ?? socket.id; // a connection on another process: its id there
    if (!group.tapped) {
      group.tapped = true;
      this.arm(group); // the wait runs from the first tap
    }
    member.state = this.canPay(user.id, group.fee) ? 'ready' : 'coins';
    if (member.state === 'coins') {
      this.hub.emit(socket, 'ERROR', { msg: SHORT_OF_COINS });
      return this.update(group, [member]);
    }
    if ([...group.members.values()].every((m) => m.state === 'ready')) return this.start(group);
    return this.update(group);
  }

  canPay(uid, fee) {
    return (this.hub.store.getUser(uid)?.coins ?? 0) >= fee;
  }

  arm(group) {
    clearTimeout(group.timer);
    group.deadline = Date.now() + this.waitMs;
    group.timer = setTimeout(() => this.end(group, 'timeout'), this.waitMs);
    group.timer.unref?.();
  }

  // Who is waiting for whom, to every member; `refused`: members just told they are short of coins.
  update(group, refused = []) {
    const players = group.inSeatOrder().map((m) => ({ si: m.si, un: m.name, state: m.state }));
    const Timer = Math.max(0, Math.ceil((group.deadline - Date.now()) / 1000));
    for (const m of group.members.values()) {
      const status = refused.includes(m) ? { status: 'refused', reason: 'coins', msg: SHORT_OF_COINS } : { status: 'waiting' };
      this.tell(m.uid, 'PLAYAGAIN', { tbid: group.tbid, ...status, players, Timer });
    }
    return null;
  }

  // Ends a group without a new table; everybody but `by` (who declined or left) is told why.
  end(group, reason, by = null) {
    if (group.over) return null;
    this.close(group);
    const data = { tbid: group.tbid, status: 'ended', reason, msg: ENDS[reason](by?.name), ...(by ? { si: by.si } : {}) };
    for (const m of group.members.values()) if (m !== by) this.tell(m.uid, 'PLAYAGAIN', data);
    return null;
  }

  close(group) {
    group.over = true;
    clearTimeout(group.timer);
    this.groups.delete(group);
    for (const uid of group.members.keys()) if (this.offers.get(uid)?.group === group) this.offers.delete(uid);
  }

  // The user sits down at a table, or is gone: its offer ends, and its group with it.
  seatedElsewhere(uid) {
    const offer = this.offers.get(uid);
    if (!offer) return;
    this.offers.delete(uid);
    if (offer.group) this.end(offer.group, 'left', offer.group.members.get(uid));
  }

  disconnected(uid) {
    this.seatedElsewhere(uid);
  }

  // A message to a member, wherever its connection is.
  tell(uid, en, data) {
    if (this.hub.sockets.has(uid)) this.hub.send(uid, en, data);
    else this.hub.cluster?.toUser(uid, en, data);
  }

  // ---- the new table --------------------------------------------------------------------------

  start(group) {
    const { cluster } = this.hub;
    if (!cluster) return this.seat(group, this.freeCode());
    return this.prepareShared(group).then((code) => settle(this.seat(group, code), () => {
      if (!this.hub.codes.has(code)) cluster.releaseCode(code);
      return null;
    }));
  }

  freeCode() {
    for (let i = 0; i < CODE_TRIES; i++) {
      const code = drawCode();
      if (!this.hub.codes.has(code)) return code;
    }
    throw new Error('no free room code');
  }

  // With several processes: every member's record from Redis, whether it has sat down at a table
  // anywhere meanwhile, and a room code claimed across the processes.
  async prepareShared(group) {
    const { cluster, store, sockets } = this.hub;
    for (const m of group.members.values()) {
      if (!sockets.get(m.uid) || sockets.get(m.uid).remote) await store.load(m.uid);
      m.elsewhere = Boolean(await cluster.seatedAt(m.uid));
    }
    for (let i = 0; i < CODE_TRIES; i++) {
      const code = this.freeCode();
      if (await cluster.claimCode(code)) return code;
    }
    throw new Error('no free room code');
  }

  seat(group, code) {
    if (group.over) return null; // ended while the records were loaded
    const { hub } = this;
    const members = group.inSeatOrder();
    const gone = () => members.find((m) => m.elsewhere || hub.userTable.has(m.uid) || !hub.store.getUser(m.uid));
    if (gone()) return this.end(group, 'left', gone());
    // Every fee or none: a member short of coins is told so, and the others wait on.
    const short = members.filter((m) => !this.canPay(m.uid, group.fee));
    if (short.length) return this.shortOfCoins(group, short);
    return settle(this.takeFees(members, group.fee), (refused) => {
      if (refused) return this.shortOfCoins(group, [refused]);
      // With several processes the fees were taken in Redis, a moment in which the group could end.
      if (group.over || gone()) {
        for (const m of members) hub.store.addCoins(m.uid, group.fee);
        return group.over ? null : this.end(group, 'left', gone());
      }
      return this.seatTogether(group, code, members);
    });
  }

  // Takes every member's fee, each checked against its balance (in Redis with several processes,
  // so it may answer later); when one is refused the others get theirs back. Answers the member
  // refused, or null.
  takeFees(members, fee) {
    const { store } = this.hub;
    const paid = [];
    const next = (i) => {
      if (i === members.length) return null;
      return settle(store.trySpend(members[i].uid, fee), (after) => {
        if (after === null) {
          for (const m of paid) store.addCoins(m.uid, fee);
          return members[i];
        }
        paid.push(members[i]);
        return next(i + 1);
      });
    };
    return next(0);
  }

  shortOfCoins(group, short) {
    for (const m of short) {
      m.state = 'coins';
      this.tell(m.uid, 'ERROR', { msg: SHORT_OF_COINS });
    }
    return this.update(group, short);
  }

  seatTogether(group, code, members) {
    const { hub } = this;
    this.close(group);
    const adminId = group.members.has(group.adminId) ? group.adminId : members[0].uid;
    const table = hub.createTable({ kind: 'private', maxSeat: group.maxSeat, fee: group.fee, code, adminId, quick: group.quick });
    table.armExpiry();
    for (const m of members) {
      if (hub.cluster && !hub.sockets.has(m.uid)) hub.cluster.proxyFor(m.uid, m.sid);
      hub.seatUser(table, hub.store.getUser(m.uid), m.dice);
    }
    if (table.isFull()) table.startPrivate();
    for (const m of members) {
      hub.send(m.uid, 'PLAYAGAIN', { tbid: group.tbid, status: 'started' });
      hub.send(m.uid, 'GTI', table.view.gti(m.uid));
    }
    hub.log.info(`table ${table.id}: ${members.map((m) => m.name).join(', ')} play again after table ${group.tbid}`);
    return null;
  }
}
