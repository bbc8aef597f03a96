// Quick chat at the table: preset phrases and reactions, named by their number, relayed to the
// people at the table with the sender's seat. No free text is ever relayed. Each seat may send
// one every `chatGapMs` and `chatPerGame` in a game; the rest is refused quietly. Bots answer now
// and then (a capture, the end) from the same presets.
import { BadRequest, int, oneOf, str } from './fields.js';

// How many presets of each kind there are (the client draws them; README lists them).
const COUNT_KEY = { phrase: 'chatPhrases', reaction: 'chatReactions' };

// Presets, by number, that bots use.
const PHRASE = { wellPlayed: 1, oops: 2, thanks: 4, goodGame: 5, niceMove: 6 };
const REACTION = { laugh: 0, cool: 2, cry: 3, angry: 4 };
const BOT_LINES = {
  captures: [['reaction', REACTION.laugh], ['reaction', REACTION.cool]],
  captured: [['phrase', PHRASE.oops], ['reaction', REACTION.cry], ['reaction', REACTION.angry]],
  won: [['phrase', PHRASE.goodGame], ['phrase', PHRASE.thanks]],
  lost: [['phrase', PHRASE.wellPlayed], ['phrase', PHRASE.goodGame], ['phrase', PHRASE.niceMove]],
};

const pickOne = (list) => list[Math.floor(Math.random() * list.length)];

export class Chat {
  constructor(hub) {
    this.hub = hub;
    this.sent = new WeakMap(); // table -> Map(seat -> { last, count })
  }

  // Whether the seat may send now; counts the message when it may.
  allow(table, si) {
    const g = table.game;
    let seats = this.sent.get(table);
    if (!seats) this.sent.set(table, (seats = new Map()));
    const now = this.hub.now();
    const mine = seats.get(si) ?? { last: -Infinity, count: 0 };
    if (mine.count >= g.chatPerGame) return `the seat has sent its ${g.chatPerGame} messages of this game`;
    if (now - mine.last < g.chatGapMs) return `one message every ${g.chatGapMs} ms at most`;
    seats.set(si, { last: now, count: mine.count + 1 });
    return null;
  }

  relay(table, si, type, id) {
    table.broadcast('CHAT', { si, type, id });
  }

  handlers() {
    return {
      CHAT: ({ user }, data) => {
        const type = oneOf(str(data, 'type'), Object.keys(COUNT_KEY), 'type');
        const table = this.hub.userTable.get(user.id);
        const seat = table?.seatOf(user.id);
        if (!seat || table.status === 'finished') throw new BadRequest('not at a table');
        const id = int(data, 'id', { min: 0, max: table.game[COUNT_KEY[type]] - 1 });
        const refusal = this.allow(table, seat.si);
        if (refusal) return refusal;
        this.relay(table, seat.si, type, id);
        return null;
      },
    };
  }

  // A bot says something now and then, within the same limits as a person.
  botSays(table, seat, lines) {
    if (!seat?.bot || seat.left || table.humans().length === 0) return;
    if (Math.random() >= table.game.botChatChance) return;
    if (this.allow(table, seat.si)) return;
    const [type, id] = pickOne(lines);
    this.relay(table, seat.si, type, id);
  }

  captured(table, mover, victim) {
    if (mover.bot) this.botSays(table, mover, BOT_LINES.captures);
    else this.botSays(table, victim, BOT_LINES.captured);
  }

  // One bot of the table, if any, has a word at the end (sent before the result).
  gameOver(table, ranking) {
    const bots = ranking.filter((r) => r.seat.bot && !r.seat.left);
    if (bots.length === 0) return;
    const { seat } = pickOne(bots);
    this.botSays(table, seat, ranking[0].seat === seat ? BOT_LINES.won : BOT_LINES.lost);
  }
}
