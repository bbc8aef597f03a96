// The daily reward: a track of coins, one amount per day of a run (`dailyRewards`, seven), paid
// at most once every `dailyGapMs` (20 h) by the server's clock. A claim within `dailyStreakMs`
// (48 h) of the last one goes on to the next day of the track (after its last day, day 1 again);
// a later one, after a missed day, starts the run again at day 1. A claim pays once: on one
// process it is one SQLite transaction, with several one Redis script, so two claims at once, on
// one process or on two, pay once.
import { settle } from './settle.js';
import { userKey } from './redis-store.js';

// The next claim of a run whose last claim was `last` ({ at, day } or null): its day of the track
// and how long until it may be made (0: now).
export function nextClaim(last, now, g) {
  if (!last) return { day: 1, wait: 0 };
  const gap = now - last.at;
  return {
    day: gap > g.dailyStreakMs ? 1 : (last.day % g.dailyRewards.length) + 1,
    wait: Math.max(0, g.dailyGapMs - gap),
  };
}

const SCHEMA = `
CREATE TABLE IF NOT EXISTS daily_rewards (
  uid TEXT PRIMARY KEY,
  last_at INTEGER NOT NULL,
  day INTEGER NOT NULL
);`;

class SqliteDaily {
  constructor(store) {
    this.store = store;
    const { db } = store;
    db.exec(SCHEMA);
    this.q = {
      last: db.prepare('SELECT last_at AS at, day FROM daily_rewards WHERE uid = ?'),
      put: db.prepare(`INSERT INTO daily_rewards (uid, last_at, day) VALUES (@uid, @at, @day)
        ON CONFLICT(uid) DO UPDATE SET last_at = @at, day = @day`),
      credit: db.prepare("INSERT INTO credits (uid, kind, ref, amount, at) VALUES (?, 'daily', NULL, ?, ?)"),
    };
  }

  last(uid) {
    return this.q.last.get(uid) ?? null;
  }

  // { paid: { day, amount, coins } } or { last } when it is too early.
  claim(uid, now, g) {
    return this.store.db.transaction(() => {
      const last = this.last(uid);
      const { day, wait } = nextClaim(last, now, g);
      if (wait > 0) return { last };
      const amount = g.dailyRewards[day - 1];
      this.q.put.run({ uid, at: now, day });
      this.q.credit.run(uid, amount, now);
      return { paid: { day, amount, coins: this.store.addCoins(uid, amount) } };
    })();
  }
}

// KEYS: the user's hash. ARGV: now, gap ms, streak ms, the track's amounts.
// Returns { 'paid', day, coins }, { 'early', last at, last day } or { 'gone' }.
const CLAIM_LUA = `
if redis.call('EXISTS', KEYS[1]) == 0 then return { 'gone' } end
local at = redis.call('HGET', KEYS[1], 'dailyAt')
local last = tonumber(redis.call('HGET', KEYS[1], 'dailyDay') or '0')
local now = tonumber(ARGV[1])
local day = 1
if at then
  if now - tonumber(at) < tonumber(ARGV[2]) then return { 'early', at, last } end
  if now - tonumber(at) <= tonumber(ARGV[3]) then day = (last % (#ARGV - 3)) + 1 end
end
redis.call('HSET', KEYS[1], 'dailyAt', ARGV[1], 'dailyDay', day)
return { 'paid', day, redis.call('HINCRBY', KEYS[1], 'coins', ARGV[3 + day]) }`;

class RedisDaily {
  constructor(store) {
    this.store = store;
    this.redis = store.redis;
  }

  async last(uid) {
    const [at, day] = await this.redis.hmGet(userKey(uid), ['dailyAt', 'dailyDay']);
    return at == null ? null : { at: Number(at), day: Number(day) };
  }

  async claim(uid, now, g) {
    const reply = await this.redis.eval(CLAIM_LUA, {
      keys: [userKey(uid)],
      arguments: [String(now), String(g.dailyGapMs), String(g.dailyStreakMs), ...g.dailyRewards.map(String)],
    });
    if (reply[0] === 'early') return { last: { at: Number(reply[1]), day: Number(reply[2]) } };
    if (reply[0] !== 'paid') throw new Error(`no account ${uid} in Redis`);
    const [, day, coins] = reply.map(Number);
    // This process handles the user's requests: its copy of the record follows the payment.
    this.store.update(uid, { coins });
    return { paid: { day, amount: g.dailyRewards[day - 1], coins } };
  }
}

export class DailyReward {
  constructor(hub) {
    this.hub = hub;
    const { store } = hub;
    this.backend = store.redis ? new RedisDaily(store) : new SqliteDaily(store);
  }

  // What the reward popup shows: the track, the day of the next claim and the wait for it.
  view(last, now) {
    const g = this.hub.settings.game;
    const { day, wait } = nextClaim(last, now, g);
    return { track: [...g.dailyRewards], day, claimable: wait === 0, next: Math.ceil(wait / 1000) };
  }

  handlers() {
    const { hub } = this;
    return {
      DAILYREWARD: ({ socket, user }) => {
        const now = hub.now();
        return settle(this.backend.last(user.id), (last) => {
          hub.emit(socket, 'DAILYREWARD', this.view(last, now));
          return null;
        });
      },

      CLAIMDAILY: ({ socket, user }) => {
        const now = hub.now();
        const g = hub.settings.game;
        return settle(this.backend.claim(user.id, now, g), ({ paid, last }) => {
          if (!paid) {
            const view = this.view(last, now);
            const minutes = Math.ceil(view.next / 60);
            hub.emit(socket, 'CLAIMDAILY', {
              status: 'refused',
              reason: 'early',
              msg: `Your next daily reward is ready in ${Math.floor(minutes / 60)} h ${minutes % 60} min.`,
              ...view,
            });
            return 'daily reward claimed too early';
          }
          hub.emit(socket, 'UC', { coins: paid.coins });
          hub.emit(socket, 'CLAIMDAILY', {
            status: 'credited',
            claimed: paid.day,
            amount: paid.amount,
            coins: paid.coins,
            ...this.view({ at: now, day: paid.day }, now),
          });
          return null;
        });
      },
    };
  }
}
