// The start of a table's dice, before its first roll: every seat commits to a seed of its own, the
// commitments are announced ("DSC"), the seats reveal, and the seeds are fixed. Nothing is chosen
// after another party's input is known: the table's commitment exists before any seat's, every
// seat's before any seed is revealed.
//
// A bot commits when it is seated (its seed follows from the secret), and so does a seat whose
// seed the server holds already (an older client's seed sent in the clear, or one drawn for a
// client that sent none). A seat that speaks the commitments (game request "diceProtocol": 2)
// commits with "DSH" once its "GTI" has shown it the table's commitment, and reveals with "DSR"
// once "DSC" has shown it every seat's. A seat that does not commit or reveal within `diceWaitMs`
// gets a seed derived from the revealed ones (lib/fair-dice.js).
import { randomSeed } from './fair-dice.js';

export const DICE_PROTOCOL = 2;

export class DiceStart {
  constructor(table) {
    this.t = table;
    this.full = false;
    this.timer = null;
  }

  get fair() {
    return this.t.fair;
  }

  seated(seat) {
    if (seat.bot) this.fair.commitBot(seat.si);
    else if (seat.diceProtocol !== DICE_PROTOCOL) this.fair.commitKnown(seat.si, seat.diceSeed ?? randomSeed());
  }

  freed(si) {
    this.fair.uncommit(si);
  }

  // The seats still awaited: people of the commitments who have not committed (before "DSC") or
  // not revealed (after it). A player who left is not waited for.
  awaited() {
    const f = this.fair;
    return this.t.humans().filter((s) => s.diceProtocol === DICE_PROTOCOL
      && (f.announced() ? f.hasCommitted(s.si) && !f.hasRevealed(s.si) : !f.hasCommitted(s.si)));
  }

  // The table is full: no seat changes from now on.
  tableFull() {
    this.full = true;
    this.timer = this.t.schedule(this.t.game.diceWaitMs, () => this.announce());
    this.advance();
  }

  // "DSH": null when taken, otherwise why not.
  onCommit(seat, hashHex) {
    if (seat.diceProtocol !== DICE_PROTOCOL) return 'the seat did not ask to commit to its seed';
    if (this.fair.hashes[seat.si] === hashHex.toLowerCase()) return null; // the same again
    if (!this.fair.commit(seat.si, hashHex)) return 'the commitments are fixed already';
    this.advance();
    return null;
  }

  // "DSR": null when taken, otherwise why not.
  onReveal(seat, seed) {
    if (this.fair.hasRevealed(seat.si) && this.fair.phase !== 'commit') {
      return this.fair.known[seat.si].equals(seed) ? null : 'the seat revealed another seed already';
    }
    const refusal = this.fair.revealSeed(seat.si, seed);
    if (refusal) return refusal;
    this.advance();
    return null;
  }

  // A seat's player left: it is no longer waited for.
  advance() {
    if (!this.full || this.fair.fixed() || this.awaited().length > 0) return;
    if (!this.fair.announced()) this.announce();
    else this.fix();
  }

  announce() {
    if (this.fair.announced()) return;
    this.t.cancel(this.timer);
    this.fair.announce();
    if (!this.t.cheat?.hidesDice) {
      this.t.broadcast('DSC', { tbid: this.t.id, diceSeedHashes: this.fair.announcedHashes() });
    }
    this.timer = this.t.schedule(this.t.game.diceWaitMs, () => this.fix());
    this.advance();
  }

  fix() {
    if (this.fair.fixed()) return;
    this.t.cancel(this.timer);
    this.fair.fix([...this.t.seats.keys()]);
    this.t.cheat?.seedsFixed(this.t);
    this.t.diceReady();
  }
}
