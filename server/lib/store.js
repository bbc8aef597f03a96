// Users, coin balances and dice-power counts in SQLite. Every statement is parameterised.
import Database from 'better-sqlite3';
import { mkdirSync } from 'node:fs';
import { dirname } from 'node:path';
import { WalCheckpoints } from './wal-checkpoints.js';
import { createHash, randomBytes, timingSafeEqual } from 'node:crypto';

export const POWER_KEYS = ['evenPower', 'oddPower', 'highPower', 'lowPower'];
const POWER_COLUMNS = { evenPower: 'even_power', oddPower: 'odd_power', highPower: 'high_power', lowPower: 'low_power' };

const SCHEMA = `
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  ult TEXT NOT NULL,
  gid TEXT,
  name TEXT NOT NULL,
  avatar INTEGER NOT NULL,
  coins INTEGER NOT NULL,
  even_power INTEGER NOT NULL,
  odd_power INTEGER NOT NULL,
  high_power INTEGER NOT NULL,
  low_power INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  token_hash TEXT
);
CREATE UNIQUE INDEX IF NOT EXISTS users_gid ON users(gid) WHERE gid IS NOT NULL AND gid <> '';
CREATE TABLE IF NOT EXISTS credits (
  uid TEXT NOT NULL,
  kind TEXT NOT NULL,
  ref TEXT,
  amount INTEGER NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS credits_uid ON credits(uid, kind, at);
CREATE UNIQUE INDEX IF NOT EXISTS credits_ref ON credits(kind, ref) WHERE ref IS NOT NULL;
CREATE TABLE IF NOT EXISTS reward_tokens (
  reward_id TEXT PRIMARY KEY,
  uid TEXT NOT NULL,
  at INTEGER NOT NULL
);
`;

// The account token is a random secret; only its SHA-256 is kept, so the database cannot sign in.
export function newAccountToken() {
  return randomBytes(32).toString('base64url');
}

function tokenHash(token) {
  return createHash('sha256').update(token, 'utf8').digest('hex');
}

function rowToUser(row) {
  if (!row) return null;
  return {
    id: row.id,
    ult: row.ult,
    gid: row.gid || '',
    hasToken: Boolean(row.token_hash),
    name: row.name,
    avatar: row.avatar,
    coins: row.coins,
    powers: {
      evenPower: row.even_power,
      oddPower: row.odd_power,
      highPower: row.high_power,
      lowPower: row.low_power,
    },
  };
}

// Records kept in memory: every request reads its user, and every turn update reads the powers of
// each seat. The records are read-only to callers; every write below drops the written record, so
// the next read sees the database.
const CACHED_USERS = 20000;

export class Store {
  // newUser() gives the coins and powers of a new account, read when the account is made.
  constructor(file, newUser, log = null) {
    this.cache = new Map(); // id -> frozen user record, oldest first
    if (file !== ':memory:') mkdirSync(dirname(file), { recursive: true });
    this.db = new Database(file);
    this.db.pragma('journal_mode = WAL');
    this.db.pragma('synchronous = NORMAL');
    this.db.exec(SCHEMA);
    this.checkpoints = file === ':memory:' ? null
      : new WalCheckpoints(this.db, file, (why) => log?.error(`database: ${why}; checkpoints are made by the server's connection again`));
    // Databases made before account tokens lack the column; their accounts get a token at the
    // next sign-in.
    if (!this.db.pragma('table_info(users)').some((c) => c.name === 'token_hash')) {
      this.db.exec('ALTER TABLE users ADD COLUMN token_hash TEXT');
    }
    // A note for the user's next sign-in (a table ended by a server stop); added later too.
    if (!this.db.pragma('table_info(users)').some((c) => c.name === 'notice')) {
      this.db.exec('ALTER TABLE users ADD COLUMN notice TEXT');
    }
    this.newUser = newUser;
    const db = this.db;
    this.q = {
      byId: db.prepare('SELECT * FROM users WHERE id = ?'),
      byGid: db.prepare("SELECT * FROM users WHERE gid = ? AND gid <> ''"),
      insert: db.prepare(`INSERT INTO users (id, ult, gid, name, avatar, coins, even_power, odd_power,
        high_power, low_power, created_at) VALUES (@id, @ult, @gid, @name, @avatar, @coins, @evenPower,
        @oddPower, @highPower, @lowPower, @at)`),
      link: db.prepare('UPDATE users SET ult = ?, gid = ?, name = ? WHERE id = ?'),
      setProfile: db.prepare('UPDATE users SET name = ?, avatar = ? WHERE id = ?'),
      tokenOf: db.prepare('SELECT token_hash FROM users WHERE id = ?'),
      setToken: db.prepare('UPDATE users SET token_hash = ? WHERE id = ?'),
      addCoins: db.prepare('UPDATE users SET coins = coins + ? WHERE id = ?'),
      spend: db.prepare('UPDATE users SET coins = coins - ? WHERE id = ? AND coins >= ?'),
      setCoins: db.prepare('UPDATE users SET coins = ? WHERE id = ?'),
      setPowers: db.prepare(`UPDATE users SET even_power = @evenPower, odd_power = @oddPower,
        high_power = @highPower, low_power = @lowPower WHERE id = @id`),
      addCredit: db.prepare('INSERT INTO credits (uid, kind, ref, amount, at) VALUES (?, ?, ?, ?, ?)'),
      countCredits: db.prepare('SELECT COUNT(*) AS n FROM credits WHERE uid = ? AND kind = ? AND at >= ?'),
      refUsed: db.prepare('SELECT 1 FROM credits WHERE kind = ? AND ref = ?'),
      refOwner: db.prepare('SELECT uid FROM credits WHERE kind = ? AND ref = ?'),
      rewardUsed: db.prepare('SELECT 1 FROM reward_tokens WHERE reward_id = ?'),
      addReward: db.prepare('INSERT INTO reward_tokens (reward_id, uid, at) VALUES (?, ?, ?)'),
      list: db.prepare('SELECT * FROM users ORDER BY created_at LIMIT ?'),
      noticeOf: db.prepare('SELECT notice FROM users WHERE id = ?'),
      setNotice: db.prepare('UPDATE users SET notice = ? WHERE id = ?'),
    };
    this.usePowerStmts = Object.fromEntries(POWER_KEYS.map((k) => [k,
      db.prepare(`UPDATE users SET ${POWER_COLUMNS[k]} = ${POWER_COLUMNS[k]} - 1 WHERE id = ? AND ${POWER_COLUMNS[k]} > 0`)]));
  }

  close() {
    this.checkpoints?.stop();
    if (this.db.open) this.db.close();
  }

  getUser(id) {
    if (typeof id !== 'string' || id === '') return null;
    const cached = this.cache.get(id);
    if (cached) return cached;
    const user = rowToUser(this.q.byId.get(id));
    if (!user) return null;
    Object.freeze(user.powers);
    this.cache.set(id, Object.freeze(user));
    if (this.cache.size > CACHED_USERS) this.cache.delete(this.cache.keys().next().value);
    return user;
  }

  // Every statement that changes a user ends here.
  changed(id) {
    this.cache.delete(id);
  }

  findByGid(gid) {
    if (typeof gid !== 'string' || gid === '') return null;
    return rowToUser(this.q.byGid.get(gid));
  }

  createUser({ ult, gid = '', name, avatar }) {
    const id = randomBytes(12).toString('hex');
    const { startCoins, startPowers } = this.newUser();
    this.q.insert.run({
      id, ult, gid: gid || null, name, avatar, coins: startCoins, ...startPowers, at: Date.now(),
    });
    return this.getUser(id);
  }

  // True when `token` is the account's own token (compared in constant time).
  tokenMatches(id, token) {
    if (typeof token !== 'string' || token === '') return false;
    const row = this.q.tokenOf.get(id);
    if (!row?.token_hash) return false;
    return timingSafeEqual(Buffer.from(row.token_hash, 'hex'), Buffer.from(tokenHash(token), 'hex'));
  }

  proveAccount(id, token) {
    return this.tokenMatches(id, token);
  }

  // Gives the account a new token (the old one stops working) and returns it.
  issueToken(id) {
    const token = newAccountToken();
    this.q.setToken.run(tokenHash(token), id);
    this.changed(id);
    return token;
  }

  linkGoogle(id, gid, name) {
    this.q.link.run('google', gid, name, id);
    this.changed(id);
    return this.getUser(id);
  }

  // The name and picture the player chose.
  setProfile(id, { name, avatar }) {
    this.q.setProfile.run(name, avatar, id);
    this.changed(id);
    return this.getUser(id);
  }

  addCoins(id, amount) {
    this.q.addCoins.run(Math.trunc(amount), id);
    this.changed(id);
    return this.getUser(id)?.coins ?? 0;
  }

  // A note shown to the user at its next sign-in, after any not shown yet.
  addNotice(id, text) {
    const before = this.q.noticeOf.get(id)?.notice || '';
    this.q.setNotice.run(before ? `${before}\n${text}` : text, id);
  }

  // The notes not shown yet ('' for none), which are then gone.
  takeNotice(id) {
    const notice = this.q.noticeOf.get(id)?.notice || '';
    if (notice) this.q.setNotice.run(null, id);
    return notice;
  }

  // Takes the amount only when the balance covers it; returns the new balance or null.
  trySpend(id, amount) {
    const res = this.q.spend.run(amount, id, amount);
    if (res.changes === 1) this.changed(id);
    return res.changes === 1 ? this.getUser(id).coins : null;
  }

  setCoins(id, coins) {
    this.q.setCoins.run(Math.trunc(coins), id);
    this.changed(id);
  }

  setPowers(id, powers) {
    this.q.setPowers.run({ id, ...powers });
    this.changed(id);
  }

  // One use of a dice power; false when the count is already 0.
  usePower(id, key) {
    const used = this.usePowerStmts[key].run(id).changes === 1;
    if (used) this.changed(id);
    return used;
  }

  // Pays a power pack in one transaction: coins down, counts up, or nothing at all.
  buyPack(id, pack) {
    return this.db.transaction(() => {
      if (this.q.spend.run(pack.coins, id, pack.coins).changes !== 1) return null;
      this.changed(id);
      const user = this.getUser(id);
      const powers = {};
      for (const k of POWER_KEYS) powers[k] = user.powers[k] + (pack[k] | 0);
      this.setPowers(id, powers);
      return this.getUser(id);
    })();
  }

  // Pays a store purchase once: { coins, fresh: true } the first time, { coins, fresh: false } when
  // this user was already paid for it, null when another user was.
  creditPurchase(id, amount, purchaseId) {
    return this.db.transaction(() => {
      const owner = this.q.refOwner.get('iap', purchaseId);
      if (owner) return owner.uid === id ? { coins: this.getUser(id).coins, fresh: false } : null;
      this.q.addCredit.run(id, 'iap', purchaseId, amount, Date.now());
      this.q.addCoins.run(amount, id);
      this.changed(id);
      return { coins: this.getUser(id).coins, fresh: true };
    })();
  }

  // Pays one advert credit for reward tokens never paid before: { coins }, or { used } naming the
  // reward ids already paid (then nothing changes).
  creditRewards(id, amount, rewardIds) {
    return this.db.transaction(() => {
      const used = rewardIds.filter((r) => this.q.rewardUsed.get(r));
      if (used.length) return { used };
      const at = Date.now();
      for (const r of rewardIds) this.q.addReward.run(r, id, at);
      this.q.addCredit.run(id, 'ads', null, amount, at);
      this.q.addCoins.run(amount, id);
      this.changed(id);
      return { coins: this.getUser(id).coins };
    })();
  }

  countCredits(id, kind, sinceMs) {
    return this.q.countCredits.get(id, kind, sinceMs).n;
  }

  listUsers(limit = 1000) {
    return this.q.list.all(limit).map(rowToUser);
  }
}
