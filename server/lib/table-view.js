// What a table looks like on the wire: the payloads of "GTI", "TAD", "UTS", "RJT_GTI" and "WD".
// Other players' user ids never leave the server: a recipient sees its own id and a seat label
// for everybody else, which is all the client needs to find its own entry.
import { POWER_KEYS } from './store.js';
import { DICE_PROTOCOL } from './dice-start.js';
import { quickKeys } from './quick.js';

export const SEAT_COLOURS = ['blue', 'red', 'green', 'yellow'];
const RANK_KEYS = ['firstWinner', 'secondWinner', 'thirdWinner', 'fourthWinner'];
const NO_POWERS = { evenPower: 0, oddPower: 0, highPower: 0, lowPower: 0 };

export function idFor(seat, viewerUid) {
  return seat.uid && seat.uid === viewerUid ? seat.uid : `seat${seat.si}`;
}

export class TableView {
  constructor(table, hub) {
    this.t = table;
    this.hub = hub;
  }

  gameType() {
    if (this.t.kind === 'private') return 'private';
    return this.t.diceLess ? 'diceLess' : 'normal';
  }

  // Added keys of a dice-less table's snapshots: the whole sequence and the current value's index.
  sequenceKeys() {
    return this.t.diceLess ? { numberSequence: [...this.t.sequence], sequenceIndex: this.t.sequenceIndex } : {};
  }

  // The four power counts, in the order the client lists them.
  powers(seat) {
    const user = seat.uid ? this.hub.store.getUser(seat.uid) : null;
    return Object.fromEntries(POWER_KEYS.map((k) => [k, user ? user.powers[k] : NO_POWERS[k]]));
  }

  ui(seat, viewerUid) {
    return { _id: idFor(seat, viewerUid), un: seat.name, pp: this.hub.ppUrl(seat.avatar) };
  }

  // Every seat of the board in seat order; empty objects for free seats and seats that left.
  bySeat(build) {
    return [0, 1, 2, 3].map((si) => {
      const seat = this.t.seats.get(si);
      return seat && !seat.left ? build(seat) : {};
    });
  }

  playerEntry(seat, viewerUid) {
    return {
      si: seat.si,
      uid: idFor(seat, viewerUid),
      token: SEAT_COLOURS[seat.si],
      score: String(this.t.scoreOf(seat)),
      ui: this.ui(seat, viewerUid),
      timeOutCount: seat.timeOutCount,
    };
  }

  // The added "powersBought": powers the seat bought during this game, so that its counts go
  // down by exactly its power rolls once what it bought is added.
  seatEntry(seat) {
    return {
      si: seat.si,
      score: String(this.t.scoreOf(seat)),
      ...this.powers(seat),
      timeOutCount: seat.timeOutCount,
      currentTokenPosition: [...seat.tokens],
      ...(seat.bought ? { powersBought: { ...seat.bought } } : {}),
    };
  }

  // What a bot decides from: the board and the die every player is shown, nothing else.
  botView(si) {
    return {
      si,
      diceValue: this.t.turn.dice,
      tb_data: this.bySeat((s) => ({ si: s.si, currentTokenPosition: [...s.tokens] })),
    };
  }

  tableStatus() {
    return this.t.status === 'waiting' ? '' : 'running';
  }

  adminFor(viewerUid) {
    if (!this.t.adminId) return '';
    return this.t.adminId === viewerUid ? viewerUid : 'seat0';
  }

  privateKeys() {
    return this.t.kind === 'private' ? { link: this.hub.inviteLink(this.t.code), code: this.t.code } : {};
  }

  // The dice keys, added after a payload's own keys: the table's commitment and, once the seeds
  // are fixed, every seat's seed (index = seat, "" for a free seat).
  diceKeys() {
    const fair = this.t.fair;
    if (this.t.cheat?.hidesDice) return {};
    return { diceCommit: fair.commitment, ...(fair.fixed() ? { diceSeeds: fair.announcedSeeds() } : {}) };
  }

  // Added after those: "diceProtocol" 2 for a viewer whose seat commits with "DSH"; once announced
  // every seat's commitment; with the seeds, the seats whose seed was derived because they did not
  // commit or reveal in time.
  seatCommitKeys(viewerUid) {
    const fair = this.t.fair;
    if (this.t.cheat?.hidesDice) return {};
    const seat = viewerUid ? this.t.seatOf(viewerUid) : null;
    return {
      ...(seat?.diceProtocol === DICE_PROTOCOL ? { diceProtocol: DICE_PROTOCOL } : {}),
      ...(fair.announced() ? { diceSeedHashes: fair.announcedHashes() } : {}),
      ...(fair.fixed() ? { diceWithheld: [...fair.withheld] } : {}),
    };
  }

  // The number of the last roll ("diceValue" of "UTS", "uldv" of "RJT_GTI"), -1 before the first.
  // A dice-less table numbers its values with "sequenceIndex" instead.
  lastRollKeys() {
    if (this.t.diceLess || this.t.cheat?.hidesDice) return {};
    // The roll the die shows, not the last one drawn: after two sixes the turn's roll is drawn
    // before it is shown.
    return { rn: this.t.lastDiceN };
  }

  // A roll drawn at this turn's start but not shown yet (after two sixes): named, so that it is
  // accounted for also when the turn runs out before it is shown.
  drawnRollKeys() {
    const turn = this.t.turn;
    if (this.t.diceLess || this.t.cheat?.hidesDice || !turn?.drawn || turn.dice !== 0) return {};
    return { drawnRn: turn.drawn.n, drawnValue: turn.drawn.diceValue };
  }

  tad(viewerUid) {
    return {
      ...this.tadBase(viewerUid), ...this.sequenceKeys(), ...this.diceKeys(), ...quickKeys(this.t),
      ...this.seatCommitKeys(viewerUid),
    };
  }

  tadBase(viewerUid) {
    return {
      gameType: this.gameType(),
      entryFee: this.t.fee,
      _id: this.t.id,
      winScore: String(this.t.winScore),
      maxSeat: this.t.maxSeat,
      players: this.bySeat((s) => this.playerEntry(s, viewerUid)),
      tableStatus: this.tableStatus(),
      adminID: this.adminFor(viewerUid),
      ...this.privateKeys(),
    };
  }

  // A private table's "GTI" is also applied as its first snapshot, so it carries the "TAD" keys.
  gti(viewerUid) {
    const seat = this.t.seatOf(viewerUid);
    const base = this.t.kind === 'private' ? { ...this.tadBase(viewerUid), ...this.sequenceKeys() } : {
      gameType: this.gameType(),
      _id: this.t.id,
      maxSeat: this.t.maxSeat,
      entryFee: this.t.fee,
      players: this.bySeat((s) => ({ uid: idFor(s, viewerUid), si: s.si, token: SEAT_COLOURS[s.si] })),
    };
    return { ...base, si: seat.si, uid: viewerUid, ...this.diceKeys(), ...quickKeys(this.t), ...this.seatCommitKeys(viewerUid) };
  }

  jt(seat) {
    return {
      _id: this.t.id,
      si: seat.si,
      ap: this.t.activeSeats().length,
      score: String(this.t.scoreOf(seat)),
      un: seat.name,
      pp: this.hub.ppUrl(seat.avatar),
      timeOutCount: seat.timeOutCount,
    };
  }

  uts(thirdSix = false) {
    return {
      si: this.t.turn.seat,
      IsTtsix: thirdSix,
      tt: this.t.turnSeconds(),
      diceValue: this.t.lastDice,
      tb_data: this.bySeat((s) => this.seatEntry(s)),
      ...(this.t.diceLess ? { sequenceIndex: this.t.sequenceIndex } : {}),
      ...this.lastRollKeys(),
      ...this.drawnRollKeys(),
    };
  }

  // The prize of each rank, split into winning and bonus (the bonus is always 0).
  rankPrizes() {
    return Object.fromEntries(RANK_KEYS.map((w, i) => [w, { bonus: 0, winning: this.prizeFor(i) }]));
  }

  prizeFor(rankIndex) {
    const shares = this.hub.settings.game.prizeShares[String(this.t.maxSeat)] ?? [];
    return this.t.fee * (shares[rankIndex] ?? 0);
  }

  rejoin(viewerUid, fromPlay) {
    const t = this.t;
    const seat = t.seatOf(viewerUid);
    const turn = t.turn;
    const timing = turn && (turn.stage === 'roll' || turn.stage === 'move');
    return {
      fromPlay,
      ...this.tadBase(viewerUid),
      si: seat.si,
      uid: viewerUid,
      turn: turn ? turn.seat : -1,
      uldv: t.lastDice,
      Timer: timing ? Math.max(0, Math.ceil((turn.deadline - Date.now()) / 1000)) : 0,
      tt: t.turnSeconds(),
      leave_players: t.leaveOrder.map((si) => ({ si })),
      players: this.bySeat((s) => ({
        ...this.playerEntry(s, viewerUid),
        ...this.seatEntry(s),
        playerStatus: turn && turn.seat === s.si && turn.stage === 'move' ? 'RD' : '',
      })),
      ...this.rankPrizes(),
      ...this.sequenceKeys(),
      ...this.diceKeys(),
      ...this.lastRollKeys(),
      ...quickKeys(this.t),
      ...this.seatCommitKeys(viewerUid),
      ...this.drawnRollKeys(),
    };
  }

  wd(ranking, viewerUid) {
    return {
      tbid: this.t.id,
      players: ranking.map((r, i) => ({
        si: r.seat.si,
        rank: i + 1,
        score: String(this.t.scoreOf(r.seat)),
        prize: String(r.prize),
        ui: this.ui(r.seat, viewerUid),
      })),
      ...(this.t.diceLess || this.t.cheat?.hidesDice ? {} : { diceReveal: this.t.fair.reveal() }),
      ...this.rankPrizes(),
      // A dice-less table's reveal: the values its turns used, as a log of normal rolls numbered
      // by their index in the sequence. Under a key of its own, so that an older client, which
      // checks "diceReveal" only, shows what it showed before.
      ...(this.t.diceLess && !this.t.cheat?.hidesDice ? { sequenceReveal: this.t.fair.reveal() } : {}),
    };
  }
}
