// Users, coins and dice powers in Redis, for several server processes sharing one game world.
//
// The table code reads and writes user records synchronously, so each process keeps in memory the
// records of the users whose requests it handles, loaded from Redis before each request (load()).
// A change is made to the memory copy at once and sent to Redis as an atomic increment or a field
// write; one connection keeps those commands in order, so a later load sees them.
//
// The rule that keeps the copies true: a user's record is changed only by the process that handles
// the user's requests: the owner of the table it sits at, else the process holding its connection.
// The owner also pays the table's results (prizes, fee refunds, power uses) to its seated users.
// Nothing is spent on the word of a copy, though: a fee, a power pack or a power use is checked
// against the balance in Redis and taken in one Lua script, so a balance never goes below zero
// and no coin is spent twice, whichever processes the requests reach (two connections of one
// user on two processes, a copy not yet reloaded). Each answer also corrects the copy by what it
// was off. Store purchases and advert rewards are checked and paid in one Lua script, so a
// receipt or a reward token pays once however many processes see it.
import { createHash, randomBytes, timingSafeEqual } from 'node:crypto';
import { POWER_KEYS, newAccountToken } from './store.js';

export const userKey = (id) => `ludo:user:${id}`;

const K = {
  user: userKey,
  gid: (gid) => `ludo:gid:${gid}`,
  ads: (id) => `ludo:ads:${id}`,
  users: 'ludo:users',
};

// How long a Google id stays reserved for an account being made, and how long another sign-in of
// the same Google id waits for that account (GID_TRIES x GID_WAIT_MS).
const GID_RESERVE_MS = 10000;
const GID_TRIES = 100;
const GID_WAIT_MS = 50;

function tokenHash(token) {
  return createHash('sha256').update(token, 'utf8').digest('hex');
}

function hashToUser(h) {
  if (!h || !h.id) return null;
  const user = {
    id: h.id,
    ult: h.ult,
    gid: h.gid || '',
    hasToken: Boolean(h.tokenHash),
    notice: h.notice || '',
    name: h.name,
    avatar: Number(h.avatar),
    coins: Number(h.coins),
    powers: Object.fromEntries(POWER_KEYS.map((k) => [k, Number(h[k])])),
  };
  return { user, tokenHash: h.tokenHash || '' };
}

// Pays a store purchase once. KEYS: purchase ref, user. ARGV: uid, amount.
// Returns { owner uid, new coins or -1 when not paid now }.
const CREDIT_PURCHASE = `
local owner = redis.call('GET', KEYS[1])
if owner then return { owner, -1 } end
redis.call('SET', KEYS[1], ARGV[1])
return { ARGV[1], redis.call('HINCRBY', KEYS[2], 'coins', ARGV[2]) }`;

// Pays an advert credit for reward tokens never paid before. KEYS: user, ads log, reward refs...
// ARGV: uid, amount, now. Returns { 'used', i... } (1-based) or { 'paid', coins }.
const CREDIT_REWARDS = `
local used = {}
for i = 3, #KEYS do if redis.call('EXISTS', KEYS[i]) == 1 then used[#used + 1] = i - 2 end end
if #used > 0 then return { 'used', unpack(used) } end
for i = 3, #KEYS do redis.call('SET', KEYS[i], ARGV[1]) end
redis.call('ZADD', KEYS[2], ARGV[3], ARGV[3] .. ':' .. redis.call('INCR', 'ludo:adseq'))
return { 'paid', redis.call('HINCRBY', KEYS[1], 'coins', ARGV[2]) }`;

// Takes coins when the balance covers them. KEYS: user. ARGV: amount.
// Returns { 1, new balance } or { 0, balance }; nothing for an unknown user.
const SPEND = `
local coins = tonumber(redis.call('HGET', KEYS[1], 'coins'))
if not coins then return false end
if coins < tonumber(ARGV[1]) then return { 0, coins } end
return { 1, redis.call('HINCRBY', KEYS[1], 'coins', -tonumber(ARGV[1])) }`;

// A power pack: its coins taken and its powers added, or nothing. KEYS: user.
// ARGV: price, then the four power counts in POWER_KEYS order.
// Returns { 1, coins, four counts } or { 0, coins, four counts }; nothing for an unknown user.
const BUY_PACK = `
local coins = tonumber(redis.call('HGET', KEYS[1], 'coins'))
if not coins then return false end
local names = { 'evenPower', 'oddPower', 'highPower', 'lowPower' }
local out = { 0, coins }
if coins >= tonumber(ARGV[1]) then
  out = { 1, redis.call('HINCRBY', KEYS[1], 'coins', -tonumber(ARGV[1])) }
  for i = 1, 4 do redis.call('HINCRBY', KEYS[1], names[i], ARGV[i + 1]) end
end
for i = 1, 4 do out[#out + 1] = tonumber(redis.call('HGET', KEYS[1], names[i])) end
return out`;

// One use of a dice power, when the count in Redis has one. KEYS: user. ARGV: the power's field.
// Returns { 1, new count } or { 0, count }.
const USE_POWER = `
local n = tonumber(redis.call('HGET', KEYS[1], ARGV[1])) or 0
if n < 1 then return { 0, n } end
return { 1, redis.call('HINCRBY', KEYS[1], ARGV[1], -1) }`;

// Identity tokens already used, remembered in Redis until they expire, for every process.
export class UsedTokensInRedis {
  constructor(redis) {
    this.redis = redis;
  }

  async claim(key, untilMs) {
    return (await this.redis.set(`ludo:idtoken:${key}`, '1', { NX: true, PXAT: Math.ceil(untilMs) })) === 'OK';
  }
}

export class RedisStore {
  // redis: a connected client of the redis package; newUser() gives a new account's coins and powers.
  constructor(redis, newUser, log) {
    this.redis = redis;
    this.newUser = newUser;
    this.log = log;
    this.users = new Map(); // id -> { user (frozen), tokenHash, ads: [times] }
    this.reserved = new Map(); // Google id -> the id reserved for its account (claimGid)
  }

  // ---- loading (before a request is handled) -------------------------------------------------

  async load(id) {
    if (typeof id !== 'string' || id === '') return null;
    const [h, ads] = await Promise.all([
      this.redis.hGetAll(K.user(id)),
      this.redis.zRange(K.ads(id), 0, -1),
    ]);
    const got = hashToUser(h);
    if (!got) {
      this.users.delete(id);
      return null;
    }
    this.users.set(id, { user: freeze(got.user), tokenHash: got.tokenHash, ads: ads.map((m) => Number(m.split(':')[0])) });
    return got.user;
  }

  async loadByGid(gid) {
    if (typeof gid !== 'string' || gid === '') return null;
    const id = await this.redis.get(K.gid(gid));
    return id ? this.load(id) : null;
  }

  // Finds the account of a Google id, or reserves the id for the account this process is about to
  // make or link (SET NX), so that two first sign-ins of one Google account on two processes make
  // one account. A reservation lapses by itself should this process die before making it.
  async claimGid(gid) {
    if (typeof gid !== 'string' || gid === '') return null;
    for (let tries = 0; tries < GID_TRIES; tries++) {
      const user = await this.loadByGid(gid);
      if (user) return user;
      const id = randomBytes(12).toString('hex');
      if ((await this.redis.set(K.gid(gid), id, { NX: true, PX: GID_RESERVE_MS })) === 'OK') {
        this.reserved.set(gid, id);
        return null;
      }
      // Reserved by another sign-in that is making the account now.
      await new Promise((resolve) => setTimeout(resolve, GID_WAIT_MS));
    }
    throw new Error(`the account of Google id ${gid} is still being made elsewhere`);
  }

  forget(id) {
    this.users.delete(id);
  }

  // Resolves once every command sent so far has been answered.
  async flush() {
    await this.redis.ping();
  }

  close() {}

  // ---- the synchronous interface of the SQLite store ------------------------------------------

  getUser(id) {
    return this.users.get(id)?.user ?? null;
  }

  findByGid(gid) {
    if (typeof gid !== 'string' || gid === '') return null;
    for (const { user } of this.users.values()) if (user.gid === gid) return user;
    return null;
  }

  createUser({ ult, gid = '', name, avatar }) {
    const id = (gid && this.reserved.get(gid)) || randomBytes(12).toString('hex');
    this.reserved.delete(gid);
    const { startCoins, startPowers } = this.newUser();
    const user = { id, ult, gid, hasToken: false, name, avatar, coins: startCoins, powers: { ...startPowers } };
    this.users.set(id, { user: freeze(user), tokenHash: '', ads: [] });
    this.send(this.redis.hSet(K.user(id), {
      id, ult, gid, name, avatar, coins: startCoins, ...startPowers, createdAt: Date.now(), tokenHash: '',
    }));
    this.send(this.redis.zAdd(K.users, { score: Date.now(), value: id }));
    if (gid) this.send(this.redis.set(K.gid(gid), id));
    return user;
  }

  tokenMatches(id, token) {
    return sameHash(this.users.get(id)?.tokenHash, token);
  }

  // Whether `token` is the account's own, read from Redis (for a user whose requests this process
  // may not handle, so its copy is not loaded for it).
  async proveAccount(id, token) {
    if (typeof id !== 'string' || id === '') return false;
    return sameHash(await this.redis.hGet(K.user(id), 'tokenHash'), token);
  }

  issueToken(id) {
    const token = newAccountToken();
    const hash = tokenHash(token);
    this.update(id, { hasToken: true }, (rec) => { rec.tokenHash = hash; });
    this.send(this.redis.hSet(K.user(id), 'tokenHash', hash));
    return token;
  }

  linkGoogle(id, gid, name) {
    this.reserved.delete(gid);
    this.update(id, { ult: 'google', gid, name });
    this.send(this.redis.hSet(K.user(id), { ult: 'google', gid, name }));
    this.send(this.redis.set(K.gid(gid), id));
    return this.getUser(id);
  }

  // The name and picture the player chose.
  setProfile(id, { name, avatar }) {
    this.update(id, { name, avatar });
    this.send(this.redis.hSet(K.user(id), { name, avatar }));
    return this.getUser(id);
  }

  addCoins(id, amount) {
    const n = Math.trunc(amount);
    const user = this.getUser(id);
    if (user) this.update(id, { coins: user.coins + n });
    this.send(this.redis.hIncrBy(K.user(id), 'coins', n));
    return this.getUser(id)?.coins ?? 0;
  }

  addNotice(id, text) {
    const notice = this.getUser(id)?.notice ? `${this.getUser(id).notice}\n${text}` : text;
    if (this.getUser(id)) this.update(id, { notice });
    this.send(this.redis.hSet(K.user(id), 'notice', notice));
  }

  takeNotice(id) {
    const notice = this.getUser(id)?.notice || '';
    if (!notice) return '';
    this.update(id, { notice: '' });
    this.send(this.redis.hDel(K.user(id), 'notice'));
    return notice;
  }

  // Answers later (a promise): the new balance, or null when Redis holds too few coins.
  async trySpend(id, amount) {
    const sent = this.getUser(id)?.coins;
    const reply = await this.redis.eval(SPEND, { keys: [K.user(id)], arguments: [String(Math.trunc(amount))] });
    if (!reply) return null;
    const [taken, coins] = reply.map(Number);
    this.correct(id, 'coins', sent, taken ? coins + amount : coins, taken ? -amount : 0);
    return taken ? this.getUser(id)?.coins ?? coins : null;
  }

  setCoins(id, coins) {
    if (this.getUser(id)) this.update(id, { coins: Math.trunc(coins) });
    this.send(this.redis.hSet(K.user(id), 'coins', Math.trunc(coins)));
  }

  setPowers(id, powers) {
    const user = this.getUser(id);
    if (user) this.update(id, { powers: { ...user.powers, ...powers } });
    this.send(this.redis.hSet(K.user(id), powers));
  }

  // The roll waits for nothing: the use is taken from the copy at once and checked in Redis in
  // one script; a copy that was off (a count Redis no longer had) is corrected by the answer.
  usePower(id, key) {
    const user = this.getUser(id);
    if (!user || !(user.powers[key] > 0)) return false;
    const sent = user.powers[key];
    this.update(id, { powers: { ...user.powers, [key]: sent - 1 } });
    this.send(this.redis.eval(USE_POWER, { keys: [K.user(id)], arguments: [key] }).then((reply) => {
      const [used, count] = reply.map(Number);
      if (!used) this.log.error(`redis store: ${id} used a ${key} that Redis did not hold (its copy here was off)`);
      this.correct(id, key, sent, used ? count + 1 : count, used ? 0 : 1); // the -1 is in the copy
    }));
    return true;
  }

  // Answers later (a promise): the user after the purchase, or null when Redis holds too few coins.
  async buyPack(id, pack) {
    const before = this.getUser(id);
    const adds = POWER_KEYS.map((k) => pack[k] | 0);
    const reply = await this.redis.eval(BUY_PACK, {
      keys: [K.user(id)], arguments: [String(Math.trunc(pack.coins)), ...adds.map(String)],
    });
    if (!reply) return null;
    const [bought, coins, ...counts] = reply.map(Number);
    this.correct(id, 'coins', before?.coins, bought ? coins + pack.coins : coins, bought ? -pack.coins : 0);
    POWER_KEYS.forEach((k, i) => this.correct(id, k, before?.powers[k], bought ? counts[i] - adds[i] : counts[i], bought ? adds[i] : 0));
    return bought ? this.getUser(id) : null;
  }

  // Answers later (a promise): the purchase id is claimed in Redis, across all processes.
  async creditPurchase(id, amount, purchaseId) {
    const [owner, coins] = await this.redis.eval(CREDIT_PURCHASE, {
      keys: [`ludo:iap:${purchaseId}`, K.user(id)], arguments: [id, String(amount)],
    });
    if (owner !== id) return null;
    const user = this.getUser(id);
    if (Number(coins) < 0) return { coins: user?.coins ?? 0, fresh: false };
    if (user) this.update(id, { coins: user.coins + amount });
    return { coins: this.getUser(id)?.coins ?? Number(coins), fresh: true };
  }

  async creditRewards(id, amount, rewardIds) {
    const now = Date.now();
    const reply = await this.redis.eval(CREDIT_REWARDS, {
      keys: [K.user(id), K.ads(id), ...rewardIds.map((r) => `ludo:reward:${r}`)],
      arguments: [id, String(amount), String(now)],
    });
    if (reply[0] === 'used') return { used: reply.slice(1).map((i) => rewardIds[Number(i) - 1]) };
    const rec = this.users.get(id);
    if (rec) {
      rec.ads.push(now);
      this.update(id, { coins: rec.user.coins + amount });
    }
    return { coins: this.getUser(id)?.coins ?? Number(reply[1]) };
  }

  countCredits(id, kind, sinceMs) {
    if (kind !== 'ads') return 0;
    return (this.users.get(id)?.ads ?? []).filter((t) => t >= sinceMs).length;
  }

  listUsers(limit = 1000) {
    return [...this.users.values()].slice(0, limit).map((r) => r.user);
  }

  // ---- plumbing -------------------------------------------------------------------------------

  // A script read `field` as `found` where the copy had `sent`, then changed it by `change`: the
  // copy takes the change and what it was off by, keeping what it changed meanwhile.
  correct(id, field, sent, found, change) {
    const user = this.getUser(id);
    if (!user || sent === undefined) return;
    const delta = change + (found - sent);
    if (delta === 0) return;
    if (field === 'coins') this.update(id, { coins: user.coins + delta });
    else this.update(id, { powers: { ...user.powers, [field]: user.powers[field] + delta } });
  }

  update(id, fields, more) {
    const rec = this.users.get(id);
    if (!rec) return;
    const user = { ...rec.user, ...fields };
    rec.user = freeze(user);
    more?.(rec);
  }

  send(promise) {
    promise.catch((err) => this.log.error(`redis store: ${err.message}`));
  }
}

function sameHash(hash, token) {
  if (typeof token !== 'string' || token === '' || !hash) return false;
  return timingSafeEqual(Buffer.from(hash, 'hex'), Buffer.from(tokenHash(token), 'hex'));
}

function freeze(user) {
  Object.freeze(user.powers);
  return Object.freeze(user);
}
