// Per-account stats: games played, wins, second places, coins won, the current and the best win
// streak. A game counts when it has a result or when the player leaves it (or is removed from
// it) after its start; a game that is not won ends the streak. In SQLite on one process, in a
// Redis hash per account with several. Asked for with "STATS".
import { settle } from './settle.js';

const SCHEMA = `
CREATE TABLE IF NOT EXISTS stats (
  uid TEXT PRIMARY KEY,
  games INTEGER NOT NULL,
  wins INTEGER NOT NULL,
  second INTEGER NOT NULL,
  coins_won INTEGER NOT NULL,
  streak INTEGER NOT NULL,
  best_streak INTEGER NOT NULL
);`;

// In an update, SQLite reads every column as it was before the row changed.
const RECORD_SQL = `
INSERT INTO stats (uid, games, wins, second, coins_won, streak, best_streak)
VALUES (@uid, 1, @won, @second, @prize, @won, @won)
ON CONFLICT(uid) DO UPDATE SET
  games = games + 1,
  wins = wins + @won,
  second = second + @second,
  coins_won = coins_won + @prize,
  streak = CASE WHEN @won = 1 THEN streak + 1 ELSE 0 END,
  best_streak = MAX(best_streak, CASE WHEN @won = 1 THEN streak + 1 ELSE 0 END)`;

// KEYS: the account's stats hash. ARGV: won (0/1), second (0/1), prize.
const RECORD_LUA = `
redis.call('HINCRBY', KEYS[1], 'games', 1)
redis.call('HINCRBY', KEYS[1], 'second', ARGV[2])
redis.call('HINCRBY', KEYS[1], 'coinsWon', ARGV[3])
if ARGV[1] == '1' then
  redis.call('HINCRBY', KEYS[1], 'wins', 1)
  local streak = redis.call('HINCRBY', KEYS[1], 'streak', 1)
  if streak > tonumber(redis.call('HGET', KEYS[1], 'bestStreak') or '0') then
    redis.call('HSET', KEYS[1], 'bestStreak', streak)
  end
else
  redis.call('HSET', KEYS[1], 'streak', 0)
end
return 1`;

const FIELDS = ['games', 'wins', 'second', 'coinsWon', 'streak', 'bestStreak'];
const statsKey = (uid) => `ludo:stats:${uid}`;

class SqliteStats {
  constructor(db) {
    db.exec(SCHEMA);
    this.q = {
      record: db.prepare(RECORD_SQL),
      get: db.prepare(`SELECT games, wins, second, coins_won AS coinsWon, streak, best_streak AS bestStreak
        FROM stats WHERE uid = ?`),
    };
  }

  record(uid, { won, second, prize }) {
    this.q.record.run({ uid, won: won ? 1 : 0, second: second ? 1 : 0, prize: Math.trunc(prize) });
  }

  get(uid) {
    return this.q.get.get(uid) ?? null;
  }
}

class RedisStats {
  constructor(redis, log) {
    this.redis = redis;
    this.log = log;
  }

  record(uid, { won, second, prize }) {
    this.redis.eval(RECORD_LUA, { keys: [statsKey(uid)], arguments: [won ? '1' : '0', second ? '1' : '0', String(Math.trunc(prize))] })
      .catch((err) => this.log.error(`stats of ${uid} not recorded: ${err.message}`));
  }

  async get(uid) {
    const h = await this.redis.hGetAll(statsKey(uid));
    return Object.keys(h).length ? Object.fromEntries(FIELDS.map((k) => [k, Number(h[k] ?? 0)])) : null;
  }
}

export class Stats {
  constructor(hub) {
    this.hub = hub;
    const { store } = hub;
    this.backend = store.redis ? new RedisStats(store.redis, hub.log) : new SqliteStats(store.db);
  }

  // won, second: the player's place; prize: the coins the game paid the player.
  record(uid, result) {
    try {
      this.backend.record(uid, result);
    } catch (err) {
      this.hub.log.error(`stats of ${uid} not recorded: ${err.stack || err}`);
    }
  }

  // The account's stats, zeros before its first game (a promise with several processes).
  get(uid) {
    return settle(this.backend.get(uid), (row) => Object.fromEntries(FIELDS.map((k) => [k, row?.[k] ?? 0])));
  }

  handlers() {
    return {
      STATS: ({ socket, user }) => settle(this.get(user.id), (stats) => {
        this.hub.emit(socket, 'STATS', stats);
        return null;
      }),
    };
  }
}
