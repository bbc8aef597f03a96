// The two requests of a seat's dice seed before the first roll (lib/dice-start.js): its commitment
// ("DSH", the SHA-256 of the seed) and its reveal ("DSR", the seed). Both act for the seat of the
// requesting socket's user at its own table.
import { BadRequest, hex, str } from './fields.js';

export function diceHandlers(hub) {
  function seatAt(user, data) {
    const tbid = str(data, 'tbid');
    const table = hub.userTable.get(user.id);
    const seat = table?.seatOf(user.id);
    if (!seat || table.id !== tbid) throw new BadRequest('"tbid" is not the player\'s table');
    return { table, seat };
  }

  return {
    DSH({ user }, data) {
      const hash = hex(data, 'hash', 64).toString('hex');
      const { table, seat } = seatAt(user, data);
      return table.diceStart.onCommit(seat, hash);
    },

    DSR({ user }, data) {
      const seed = hex(data, 'seed', 32);
      const { table, seat } = seatAt(user, data);
      return table.diceStart.onReveal(seat, seed);
    },
  };
}
