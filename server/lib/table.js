// One table: its seats, the turn cycle (roll, move, captures, extra turns, time-outs), bots and
// the end of the game. The hub gives it the store, the dice, the settings and the way to send.
import { HOME_POS, findCapture, isMovable, movableTokens } from './board.js';
import { ROLL_FACES, ROLL_POWER } from './dice.js';
import { TableView } from './table-view.js';
import { botMove, BOT_ROLL_TYPE } from './bot.js';
import { FairDice } from './fair-dice.js';
import { DiceStart } from './dice-start.js';
import { cancelLater } from './steps.js';
import { quickRules, winScoreFor } from './quick.js';

const SEAT_ORDER = { 2: [0, 2], 4: [0, 1, 2, 3] };

export class Table {
  constructor(hub, {
    id, kind, maxSeat, fee, code = '', adminId = '', diceLess = false, quick = false, secret = null, cheat = null,
  }) {
    this.hub = hub;
    this.id = id;
    this.kind = kind; // 'normal' (public) or 'private'
    // A dice-less table plays the values of `sequence` in order, one per turn; `sequenceIndex`
    // is the current turn's value (-1 before the first turn). The sequence is derived like the
    // rolls of a table with dice, once the seeds are fixed.
    this.diceLess = diceLess;
    this.sequence = null;
    this.sequenceIndex = -1;
    this.maxSeat = maxSeat;
    this.fee = fee;
    this.code = code;
    this.adminId = adminId;
    this.seatOrder = SEAT_ORDER[maxSeat];
    this.seats = new Map();
    this.status = 'waiting'; // waiting -> starting -> running -> finished
    this.turn = null;
    this.lastDice = 1;
    this.lastDiceN = -1; // the number of the roll that showed lastDice (-1: none yet)
    this.leaveOrder = [];
    this.quick = quick; // a quick game: the quick win score and turn time
    this.winScore = winScoreFor(hub.settings.game, quick);
    this.timers = new Set();
    this.view = new TableView(this, hub);
    this.fair = new FairDice(id, { secret });
    this.diceStart = new DiceStart(this);
    this.cheat = cheat; // test control's cheating server (lib/cheat.js); null otherwise
    this.loaded = false; // the clients had their time to load the table screen
  }

  get game() {
    return this.quick ? quickRules(this.hub.settings.game) : this.hub.settings.game;
  }

  // ---- timers -------------------------------------------------------------------------------

  // A zero delay runs the step later in this loop turn (the hub's soon()) rather than from a timer.
  schedule(ms, fn) {
    const run = () => {
      // A process that may have lost its lease acts once it knows (cluster.js).
      if (this.hub.cluster?.paused(run)) return;
      this.timers.delete(handle);
      if (this.status === 'finished') return;
      try {
        fn();
      } catch (err) {
        this.hub.log.error(`table ${this.id}: ${err.stack || err}`);
      }
    };
    const handle = ms > 0 ? setTimeout(run, ms) : this.hub.soon(run);
    this.timers.add(handle);
    return handle;
  }

  cancel(handle) {
    if (handle) {
      cancelLater(handle);
      this.timers.delete(handle);
    }
  }

  // Runs fn later only if the same turn is still on; a turn change makes old plans void.
  scheduleForTurn(ms, fn) {
    const turn = this.turn;
    return this.schedule(ms, () => {
      if (this.turn === turn) fn(turn);
    });
  }

  clearTimers() {
    for (const h of this.timers) cancelLater(h);
    this.timers.clear();
  }

  // ---- seats --------------------------------------------------------------------------------

  seatOf(uid) {
    for (const s of this.seats.values()) if (s.uid === uid && !s.left) return s;
    return null;
  }

  freeSeat() {
    return this.seatOrder.find((si) => !this.seats.has(si));
  }

  isFull() {
    return this.freeSeat() === undefined;
  }

  addSeat(si, fields) {
    const seat = {
      si, uid: null, bot: false, name: '', avatar: 0, tokens: [1, 1, 1, 1], captures: 0,
      timeOutCount: 0, left: false, bought: null, ...fields,
    };
    this.seats.set(si, seat);
    this.diceStart.seated(seat);
    return seat;
  }

  // dice: { seed, protocol } of the game request: the player's own 16-byte seed sent in the clear
  // by an older client (null: the server draws one), or protocol 2, a seat that commits with "DSH".
  addHuman(user, { seed = null, protocol = 1 } = {}) {
    return this.addSeat(this.freeSeat(), {
      uid: user.id, name: user.name, avatar: user.avatar, diceSeed: seed, diceProtocol: protocol,
    });
  }

  // Powers a seated player bought during the game, shown to the table with its counts so that a
  // power roll is always matched by its count.
  noteBought(uid, powers) {
    const seat = this.seatOf(uid);
    if (!seat || this.status !== 'running') return;
    seat.bought ??= {};
    for (const [k, v] of Object.entries(powers)) if (v > 0) seat.bought[k] = (seat.bought[k] ?? 0) + v;
  }

  fillWithBots() {
    const names = this.game.botNames;
    for (let si = this.freeSeat(); si !== undefined; si = this.freeSeat()) {
      const name = names[Math.floor(Math.random() * names.length)];
      this.addSeat(si, { bot: true, name, avatar: this.hub.avatars.pick() });
    }
  }

  activeSeats() {
    return this.seatOrder.map((si) => this.seats.get(si)).filter((s) => s && !s.left);
  }

  humans() {
    return this.activeSeats().filter((s) => s.uid);
  }

  pieces() {
    return this.activeSeats().map((s) => ({ seat: s.si, tokens: s.tokens }));
  }

  scoreOf(seat) {
    const steps = seat.tokens.reduce((sum, pos) => sum + Math.max(0, pos - 1), 0);
    const home = seat.tokens.filter((pos) => pos === HOME_POS).length;
    return steps + seat.captures * this.game.captureBonus + home * this.game.homeBonus;
  }

  turnSeconds() {
    return Math.max(1, Math.ceil(this.game.turnTimeMs / 1000));
  }

  // ---- sending ------------------------------------------------------------------------------

  broadcast(en, dataFor, extraUids = []) {
    const uids = this.humans().map((s) => s.uid).concat(extraUids);
    if (typeof dataFor === 'function') for (const uid of uids) this.hub.send(uid, en, dataFor(uid));
    else this.hub.sendAll(uids, en, dataFor);
  }

  // ---- start --------------------------------------------------------------------------------

  // A seated person leaves before the game starts: the seat is free again and the fee goes back.
  removeWaiting(uid) {
    const seat = this.seatOf(uid);
    if (!seat || this.status !== 'waiting') return null;
    this.seats.delete(seat.si);
    this.diceStart.freed(seat.si);
    return seat;
  }

  armBotFill() {
    this.botFill = this.schedule(this.game.botWaitMs, () => {
      if (this.status !== 'waiting' || this.humans().length === 0) return;
      this.fillWithBots();
      this.startPublic();
    });
  }

  startPublic() {
    this.cancel(this.botFill);
    this.status = 'starting';
    this.hub.keepTable?.(this);
    this.hub.cluster?.closeOpen(this);
    this.broadcast('PSCO', {});
    this.startDice();
  }

  startPrivate() {
    this.cancel(this.expiry);
    this.status = 'starting';
    this.hub.keepTable?.(this);
    this.startDice();
  }

  // The seats are set: their seeds are committed and revealed while the clients load the table
  // screen; the game begins when both are done.
  startDice() {
    this.schedule(this.game.loadDelayMs, () => {
      this.loaded = true;
      this.diceReady();
    });
    this.diceStart.tableFull();
  }

  diceReady() {
    if (this.status !== 'starting' || !this.loaded || !this.fair.fixed()) return;
    if (this.diceLess) this.sequence = this.fair.sequence(this.game.diceLessLength, () => this.hub.dice.take(this.id));
    this.begin();
  }

  // The snapshot, the fee animation and the new balances, then the first turn.
  begin() {
    if (this.humans().length === 0) return this.abandon();
    this.status = 'running';
    this.broadcast('TAD', (uid) => this.view.tad(uid));
    this.broadcast('CB', { tbid: this.id, entryFee: this.fee });
    for (const s of this.humans()) this.hub.send(s.uid, 'UC', { coins: this.hub.store.getUser(s.uid).coins });
    this.hub.keepTable?.(this);
    this.scheduleFirstTurn();
  }

  scheduleFirstTurn() {
    this.schedule(this.game.startDelayMs, () => {
      const active = this.activeSeats();
      if (active.length < 2) return this.finish(active[0]?.si ?? null);
      this.startTurn(active[0].si);
    });
  }

  // A table made again from its stored state (table-state.js) goes on from where it was stored:
  // the turn then in progress begins again with a fresh timer. A public table that had not
  // started is not played on: the caller gives its fees back.
  resume() {
    const saved = this.resumeFrom;
    this.resumeFrom = null;
    if (this.status === 'waiting') {
      if (this.isFull()) return this.startPrivate();
      return this.armExpiry();
    }
    if (this.status === 'starting') return this.startDice();
    if (!saved) return this.scheduleFirstTurn();
    const diceLess = this.diceLess;
    this.turn = {
      seat: saved.seat, stage: diceLess ? 'move' : 'roll', dice: diceLess ? this.sequence[this.sequenceIndex] : 0,
      sixes: saved.sixes, deadline: Date.now() + this.game.turnTimeMs, ...(saved.drawn ? { drawn: saved.drawn } : {}),
    };
    return diceLess ? this.openDiceLessTurn() : this.openTurn();
  }

  // ---- turns --------------------------------------------------------------------------------

  startTurn(si, sixes = 0) {
    if (this.diceLess) return this.startDiceLessTurn(si);
    this.turn = { seat: si, stage: 'roll', dice: 0, sixes, deadline: Date.now() + this.game.turnTimeMs };
    // After two sixes this turn's roll is drawn now, so that "UTS" can say whether it is the
    // third six (the client then offers no move) before the die is rolled; "UTS" names the roll,
    // so that it is accounted for even when the turn runs out before it is shown.
    if (sixes === 2) this.turn.drawn = this.fair.roll(si, 'normal', this.hub.dice.take(this.id));
    this.openTurn();
  }

  // The turn is announced and stored, and its timer (and a bot's roll) set.
  openTurn() {
    const si = this.turn.seat;
    this.broadcast('UTS', this.view.uts(this.turn.drawn?.diceValue === 6));
    this.hub.keepTable?.(this);
    this.turn.timer = this.scheduleForTurn(this.game.turnTimeMs, (t) => this.onTimeout(t));
    if (this.seats.get(si).bot) this.scheduleForTurn(this.game.botDelayMs, () => this.roll(si, BOT_ROLL_TYPE));
  }

  // A dice-less turn starts with its value known: the seat only chooses the token. A value that
  // no token can use passes the turn; a used-up sequence ends the game on the scores.
  startDiceLessTurn(si) {
    this.sequenceIndex += 1;
    if (this.sequenceIndex >= this.sequence.length) return this.finish(null);
    const dice = this.sequence[this.sequenceIndex];
    this.lastDice = dice;
    this.fair.useSequence(this.sequenceIndex, si, dice);
    this.turn = { seat: si, stage: 'move', dice, sixes: 0, deadline: Date.now() + this.game.turnTimeMs };
    this.openDiceLessTurn();
  }

  openDiceLessTurn() {
    const { seat: si, dice } = this.turn;
    this.broadcast('UTS', this.view.uts(false));
    this.hub.keepTable?.(this);
    const seat = this.seats.get(si);
    if (movableTokens(seat.tokens, dice).length === 0) {
      this.turn.stage = 'passing';
      this.scheduleForTurn(this.game.passDelayMs, () => this.nextTurn(si));
      return;
    }
    this.turn.timer = this.scheduleForTurn(this.game.turnTimeMs, (t) => this.onTimeout(t));
    if (seat.bot) this.scheduleForTurn(this.game.botDelayMs, () => this.move(si, botMove(this.view.botView(si))));
  }

  nextSeatAfter(si) {
    const order = this.seatOrder;
    const start = order.indexOf(si);
    for (let k = 1; k <= order.length; k++) {
      const seat = this.seats.get(order[(start + k) % order.length]);
      if (seat && !seat.left) return seat.si;
    }
    return null;
  }

  nextTurn(fromSi) {
    const active = this.activeSeats();
    if (active.length < 2) return this.finish(active[0]?.si ?? null);
    this.startTurn(this.nextSeatAfter(fromSi));
  }

  // Returns null when the roll was made, otherwise why it was refused.
  roll(si, rollType) {
    const turn = this.turn;
    if (this.diceLess) return 'a dice-less table has no roll';
    if (this.status !== 'running' || !turn || turn.seat !== si) return 'not this seat\'s turn';
    if (turn.stage !== 'roll') return 'the die was already rolled';
    if (!ROLL_FACES[rollType]) return 'unknown roll type';
    const seat = this.seats.get(si);
    // A roll drawn at the turn's start is the roll of this turn: a power chosen for it is not used.
    const power = turn.drawn ? null : ROLL_POWER[rollType];
    if (power) {
      if (!seat.uid || !this.hub.store.usePower(seat.uid, power)) {
        if (seat.uid) this.hub.send(seat.uid, 'POWEREMPTY', { si, msg: 'You have no power of this kind left.' });
        return 'power empty';
      }
      this.hub.send(seat.uid, 'POWERSTABLE', this.view.powers(seat));
    }
    const { n, diceValue: dice } = turn.drawn ?? this.drawRoll(seat, rollType);
    seat.timeOutCount = 0;
    turn.dice = dice;
    turn.sixes = dice === 6 ? turn.sixes + 1 : 0;
    this.lastDice = dice;
    this.lastDiceN = n;
    this.broadcast('RC', { si, ak_si: si, diceValue: dice, ...(this.cheat?.hidesDice ? {} : { rn: n }) });
    if (turn.sixes >= 3 || movableTokens(seat.tokens, dice).length === 0) {
      // A third six in a row, or no token that can move: the turn passes once the die has shown.
      turn.stage = 'passing';
      this.cancel(turn.timer);
      this.scheduleForTurn(this.game.passDelayMs, () => this.nextTurn(si));
      return null;
    }
    turn.stage = 'move';
    if (seat.bot) this.scheduleForTurn(this.game.botDelayMs, () => this.move(si, botMove(this.view.botView(si))));
    return null;
  }

  drawRoll(seat, rollType) {
    if (this.cheat && seat.uid) return this.cheat.humanRoll(this, seat, rollType);
    return this.fair.roll(seat.si, rollType, this.hub.dice.take(this.id));
  }

  // Returns null when the move was made, otherwise why it was refused.
  move(si, token, { forced = false } = {}) {
    const turn = this.turn;
    if (this.status !== 'running' || !turn || turn.seat !== si) return 'not this seat\'s turn';
    if (turn.stage !== 'move') return 'no roll to move with';
    if (!Number.isInteger(token) || token < 0 || token > 3) return 'token out of range';
    const seat = this.seats.get(si);
    const dice = turn.dice;
    if (!isMovable(seat.tokens[token], dice)) return 'token cannot move with this roll';
    this.cancel(turn.timer);
    // At a dice-less table the player's own move is what shows the player is still there.
    if (this.diceLess && !forced) seat.timeOutCount = 0;
    const capture = findCapture(this.pieces(), si, token, dice);
    seat.tokens[token] += dice;
    const victim = capture ? this.seats.get(capture.seat) : null;
    const victimFrom = capture ? victim.tokens[capture.token] : 1;
    if (capture) {
      victim.tokens[capture.token] = 1;
      seat.captures += 1;
    }
    turn.stage = 'moving';
    this.broadcast('MUK', { si, kukari: token, diceValue: dice, score: String(this.scoreOf(seat)) });
    if (capture) this.broadcast('KUK', { si: capture.seat, kukari: capture.token, score: String(this.scoreOf(victim)) });
    if (capture) this.hub.features?.captured(this, seat, victim);
    const reachedHome = seat.tokens[token] === HOME_POS;
    const won = this.scoreOf(seat) >= this.winScore || seat.tokens.every((p) => p === HOME_POS);
    this.scheduleForTurn(this.moveWait(dice, capture ? victimFrom : 0, reachedHome), () => {
      if (won) return this.finish(si);
      if (dice === 6 || capture || reachedHome) return this.startTurn(si, dice === 6 ? turn.sixes : 0);
      return this.nextTurn(si);
    });
    return null;
  }

  // How long the clients show a move: its hops, a captured token's walk back from where it stood,
  // the burst at the destination (the pacing in server/README.md).
  moveWait(hops, capturedAt, reachedHome) {
    const g = this.game;
    let ms = g.moveStepMs * hops + g.moveSettleMs;
    if (capturedAt > 0) ms += g.captureDelayMs + (g.captureStepMs ?? 0) * Math.max(0, capturedAt - 1);
    if (reachedHome) ms += g.homeDelayMs ?? 0;
    return ms;
  }

  onTimeout(turn) {
    const seat = this.seats.get(turn.seat);
    turn.stage = 'passing';
    seat.timeOutCount += 1;
    this.broadcast('TUT', { si: seat.si, timeOutCount: seat.timeOutCount });
    if (seat.timeOutCount >= this.game.maxMissedTurns) return this.removeSeat(seat.si, 'timeout');
    if (this.diceLess) {
      // The value of a missed dice-less turn is not lost: it moves the token a bot would move.
      turn.stage = 'move';
      return this.move(seat.si, botMove(this.view.botView(seat.si)), { forced: true });
    }
    this.nextTurn(seat.si);
  }

  // ---- leaving and the end ------------------------------------------------------------------

  // A player leaves a started table (by request or after too many missed turns); the seat is
  // forfeit, its tokens leave the board and the game goes on without it.
  removeSeat(si, reason) {
    const seat = this.seats.get(si);
    if (!seat || seat.left) return;
    seat.left = true;
    this.leaveOrder.push(si);
    this.hub.seatLeftKept?.(this, si);
    const lt = reason === 'timeout' ? { si, LFMM: true } : { si };
    this.broadcast('LT', lt, reason === 'timeout' && seat.uid ? [seat.uid] : []);
    if (seat.uid) this.hub.onUserLeft(seat.uid, this);
    if (seat.uid) this.hub.features?.seatLeft(this, seat);
    if (this.status === 'starting') this.diceStart.advance();
    if (this.status !== 'running') return;
    if (this.humans().length === 0) return this.abandon();
    const active = this.activeSeats();
    if (active.length < 2) return this.finish(active[0].si);
    if (this.turn && this.turn.seat === si) {
      this.cancel(this.turn.timer);
      this.nextTurn(si);
    }
  }

  ranking(winnerSi) {
    const active = this.activeSeats();
    const winner = active.find((s) => s.si === winnerSi);
    const rest = active.filter((s) => s !== winner).sort((a, b) => this.scoreOf(b) - this.scoreOf(a) || a.si - b.si);
    const left = [...this.leaveOrder].reverse().map((si) => this.seats.get(si));
    const ordered = [...(winner ? [winner] : []), ...rest];
    return [
      ...ordered.map((seat, i) => ({ seat, prize: this.view.prizeFor(i) })),
      ...left.map((seat) => ({ seat, prize: 0 })),
    ];
  }

  finish(winnerSi) {
    if (this.status === 'finished') return;
    const ranking = this.ranking(winnerSi);
    this.status = 'finished';
    this.clearTimers();
    this.turn = null;
    this.hub.payPrizes(this, ranking.filter((r) => r.seat.uid && !r.seat.left && r.prize > 0)
      .map((r) => ({ uid: r.seat.uid, prize: r.prize })));
    this.hub.features?.finished(this, ranking);
    const present = ranking.filter((r) => r.seat.uid && !r.seat.left).map((r) => r.seat.uid);
    for (const uid of present) {
      this.hub.send(uid, 'WD', this.view.wd(ranking, uid));
      this.hub.send(uid, 'UC', { coins: this.hub.store.getUser(uid).coins });
    }
    this.hub.log.info(`table ${this.id} finished: ${ranking.map((r) => `${r.seat.name}=${this.scoreOf(r.seat)}/${r.prize}`).join(', ')}`);
    this.hub.onFinished(this);
  }

  // Nobody is left to play or to pay: the table closes without a result.
  abandon() {
    this.status = 'finished';
    this.clearTimers();
    this.turn = null;
    this.hub.onFinished(this);
  }

  // Ends the table with no result: everybody seated gets the fee back and is sent to the lobby,
  // and with `notice` is told why at the next sign-in. Returns the seats refunded.
  close(notice = null) {
    const seated = this.humans();
    this.abandon();
    for (const s of seated) {
      this.hub.store.addCoins(s.uid, this.fee);
      if (notice) this.hub.store.addNotice(s.uid, notice(this.fee));
      this.hub.send(s.uid, 'RJTN', {});
      this.hub.send(s.uid, 'UC', { coins: this.hub.store.getUser(s.uid)?.coins ?? 0 });
    }
    return seated;
  }

  armExpiry() {
    this.expiry = this.schedule(this.game.privateWaitMs, () => {
      if (this.status === 'waiting') this.close();
    });
  }
}
