// The weekly leaderboard: wins of the week, ties by points (the sum of the week's final scores),
// then by account id (a fixed order), so that every process and both stores answer alike.
// Weeks start on Monday 00:00 UTC by the server's clock. Only people are ranked.
//
// One process: a SQLite table with an index in rank order. Several: a Redis sorted set per week,
// scored wins × 2^32 + points, so that equal scores are equal in both orders; Redis orders equal
// scores by member (the account id) as the SQLite query does.
import { settle } from './settle.js';
import { userKey } from './redis-store.js';

const DAY_MS = 86400000;
const WEEK_MS = 7 * DAY_MS;
const MONDAY_OFFSET_MS = 3 * DAY_MS; // 1970-01-01 was a Thursday
const WINS_UNIT = 2 ** 32; // points stay below it; wins below 2^21 keep the score exact
const KEEP_WEEKS = 4; // weeks kept after their end

export function weekOf(ms) {
  return Math.floor((ms + MONDAY_OFFSET_MS) / WEEK_MS);
}

export function weekStartMs(week) {
  return week * WEEK_MS - MONDAY_OFFSET_MS;
}

const SCHEMA = `
CREATE TABLE IF NOT EXISTS weekly_board (
  week INTEGER NOT NULL,
  uid TEXT NOT NULL,
  wins INTEGER NOT NULL,
  points INTEGER NOT NULL,
  PRIMARY KEY (week, uid)
);
CREATE INDEX IF NOT EXISTS weekly_board_rank ON weekly_board (week, wins DESC, points DESC, uid DESC);`;

class SqliteBoard {
  constructor(db) {
    db.exec(SCHEMA);
    this.q = {
      record: db.prepare(`INSERT INTO weekly_board (week, uid, wins, points) VALUES (@week, @uid, @wins, @points)
        ON CONFLICT(week, uid) DO UPDATE SET wins = wins + @wins, points = points + @points`),
      top: db.prepare(`SELECT b.uid, b.wins, b.points, u.name, u.avatar FROM weekly_board b JOIN users u ON u.id = b.uid
        WHERE b.week = ? ORDER BY b.wins DESC, b.points DESC, b.uid DESC LIMIT ?`),
      own: db.prepare('SELECT wins, points FROM weekly_board WHERE week = ? AND uid = ?'),
      above: db.prepare(`SELECT COUNT(*) AS n FROM weekly_board WHERE week = @week
        AND (wins > @wins OR (wins = @wins AND (points > @points OR (points = @points AND uid > @uid))))`),
      prune: db.prepare('DELETE FROM weekly_board WHERE week < ?'),
    };
    this.prunedBefore = -Infinity;
  }

  record(week, uid, wins, points) {
    this.q.record.run({ week, uid, wins, points });
    if (week - KEEP_WEEKS > this.prunedBefore) {
      this.prunedBefore = week - KEEP_WEEKS;
      this.q.prune.run(this.prunedBefore);
    }
  }

  // { rows: [{ uid, wins, points, name, avatar }], own: { rank, wins, points } | null }
  read(week, uid, size) {
    const rows = this.q.top.all(week, size);
    const own = this.q.own.get(week, uid);
    if (!own) return { rows, own: null };
    return { rows, own: { rank: this.q.above.get({ week, uid, ...own }).n + 1, ...own } };
  }
}

const boardKey = (week) => `ludo:board:${week}`;

class RedisBoard {
  constructor(redis, log) {
    this.redis = redis;
    this.log = log;
  }

  // now: the server's clock, which the week's key outlives by KEEP_WEEKS (a lifetime, not a
  // date, so that a clock set elsewhere in time keeps it as long).
  record(week, uid, wins, points, now) {
    const keepMs = weekStartMs(week + 1 + KEEP_WEEKS) - now;
    this.redis.multi().zIncrBy(boardKey(week), wins * WINS_UNIT + points, uid).pExpire(boardKey(week), keepMs).exec()
      .catch((err) => this.log.error(`leaderboard: ${uid} not recorded: ${err.message}`));
  }

  async read(week, uid, size) {
    const key = boardKey(week);
    const [top, rank, score] = await Promise.all([
      this.redis.zRangeWithScores(key, 0, size - 1, { REV: true }),
      this.redis.zRevRank(key, uid),
      this.redis.zScore(key, uid),
    ]);
    const users = await Promise.all(top.map(({ value }) => this.redis.hmGet(userKey(value), ['name', 'avatar'])));
    const split = (s) => ({ wins: Math.floor(s / WINS_UNIT), points: s % WINS_UNIT });
    const rows = top.map(({ value, score: s }, i) => ({
      uid: value, ...split(s), name: users[i][0] ?? '', avatar: Number(users[i][1] ?? 0),
    }));
    return { rows, own: rank === null ? null : { rank: rank + 1, ...split(score) } };
  }
}

export class Leaderboard {
  constructor(hub) {
    this.hub = hub;
    const { store } = hub;
    this.backend = store.redis ? new RedisBoard(store.redis, hub.log) : new SqliteBoard(store.db);
  }

  // A game of this week: a win or not, and the points it scored.
  record(uid, { won, points }) {
    try {
      const now = this.hub.now();
      this.backend.record(weekOf(now), uid, won ? 1 : 0, Math.max(0, Math.trunc(points)), now);
    } catch (err) {
      this.hub.log.error(`leaderboard: ${uid} not recorded: ${err.stack || err}`);
    }
  }

  // The "LEADERBOARD" answer for the user: this week's top rows and the user's own row.
  board(user) {
    const now = this.hub.now();
    const week = weekOf(now);
    const size = this.hub.settings.game.leaderboardSize;
    const row = (r, rank) => ({ rank, un: r.name, pp: this.hub.ppUrl(r.avatar), wins: r.wins, points: r.points });
    return settle(this.backend.read(week, user.id, size), ({ rows, own }) => ({
      week: new Date(weekStartMs(week)).toISOString().slice(0, 10),
      ends: Math.ceil((weekStartMs(week + 1) - now) / 1000),
      rows: rows.map((r, i) => ({ ...row(r, i + 1), ...(r.uid === user.id ? { me: true } : {}) })),
      me: row({ name: user.name, avatar: user.avatar, wins: own?.wins ?? 0, points: own?.points ?? 0 }, own?.rank ?? 0),
    }));
  }

  handlers() {
    return {
      LEADERBOARD: ({ socket, user }) => settle(this.board(user), (answer) => {
        this.hub.emit(socket, 'LEADERBOARD', answer);
        return null;
      }),
    };
  }
}
