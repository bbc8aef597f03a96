// What surrounds the table: quick chat, play again, stats, the weekly leaderboard, the daily
// reward and the player's own name and picture. The hub and the table call the hooks below; each
// feature lives in its own file.
import { Chat } from './chat.js';
import { Rematch } from './rematch.js';
import { Stats } from './stats.js';
import { Leaderboard } from './leaderboard.js';
import { DailyReward } from './daily-reward.js';
import { profileHandlers } from './profile-edit.js';

export class Features {
  constructor(hub) {
    this.hub = hub;
    this.chat = new Chat(hub);
    this.rematch = new Rematch(hub);
    this.stats = new Stats(hub);
    this.leaderboard = new Leaderboard(hub);
    this.daily = new DailyReward(hub);
  }

  handlers() {
    return {
      ...this.chat.handlers(),
      ...this.rematch.handlers(),
      ...this.stats.handlers(),
      ...this.leaderboard.handlers(),
      ...this.daily.handlers(),
      ...profileHandlers(this.hub),
    };
  }

  stop() {
    this.rematch.stop();
  }

  // ---- hooks --------------------------------------------------------------------------------

  // A move captured `victim`'s token (seats of one table).
  captured(table, mover, victim) {
    this.chat.captured(table, mover, victim);
  }

  // The game has a result; `ranking` is in rank order, seats that left last. Runs before "WD".
  finished(table, ranking) {
    // Places are counted among everyone still at the table, bots too; only people are recorded.
    const results = ranking.filter((r) => !r.seat.left).map((r, i) => ({
      uid: r.seat.uid, place: i + 1, score: table.scoreOf(r.seat), prize: r.prize,
    })).filter((r) => r.uid);
    for (const r of results) {
      this.stats.record(r.uid, { won: r.place === 1, second: r.place === 2, prize: r.prize });
      this.leaderboard.record(r.uid, { won: r.place === 1, points: r.score });
    }
    this.chat.gameOver(table, ranking);
    this.rematch.offer(table, ranking);
  }

  // A person left a started table, or was removed from it: a game played and lost.
  seatLeft(table, seat) {
    if (table.status === 'waiting' || table.status === 'finished') return;
    this.stats.record(seat.uid, { won: false, second: false, prize: 0 });
    this.leaderboard.record(seat.uid, { won: false, points: 0 });
  }

  // The user takes a seat at a table (of any kind).
  seated(uid) {
    this.rematch.seatedElsewhere(uid);
  }

  disconnected(uid) {
    this.rematch.disconnected(uid);
  }
}
