// The two requests of a turn: rolling the die ("RC") and moving a token ("MUK"). Both act for
// the seat of the requesting socket's user, whatever seat the payload names.
import { BadRequest, bool, int, oneOf, str } from './fields.js';
import { ROLL_FACES } from './dice.js';

export function playHandlers(hub) {
  function seatOf(user) {
    const table = hub.userTable.get(user.id);
    const seat = table?.seatOf(user.id);
    if (!seat) throw new BadRequest('not at a table');
    return { table, seat };
  }

  return {
    RC({ user }, data) {
      const si = int(data, 'si', { min: 0, max: 3 });
      const tbid = str(data, 'tbid');
      const rollType = oneOf(str(data, 'rollType'), Object.keys(ROLL_FACES), 'rollType');
      const { table, seat } = seatOf(user);
      if (tbid !== table.id) throw new BadRequest('"tbid" is not the player\'s table');
      if (si !== seat.si) throw new BadRequest('"si" is not the player\'s seat');
      const refusal = table.roll(seat.si, rollType);
      return refusal === 'power empty' ? null : refusal;
    },

    MUK({ user }, data) {
      bool(data, 'wk', { optional: true });
      const diceValue = int(data, 'diceValue', { min: 1, max: 6 });
      const token = int(data, 'kukari', { min: 0, max: 3 });
      if (data.kill !== undefined && !Array.isArray(data.kill)) throw new BadRequest('"kill" must be an array');
      const { table, seat } = seatOf(user);
      // A dice-less move names the value it was chosen for; a client out of step with the
      // sequence does not move a token by a value its player did not see.
      if (table.diceLess && table.turn && table.turn.seat === seat.si && diceValue !== table.turn.dice) {
        return `diceValue ${diceValue} is not the current value ${table.turn.dice}`;
      }
      // The server's own roll decides the move; the client's "diceValue" and "kill" are echoes.
      if (table.turn && table.turn.seat === seat.si && table.turn.dice && diceValue !== table.turn.dice) {
        hub.log.warn(`MUK from ${user.id}: diceValue ${diceValue} differs from the roll ${table.turn.dice}`);
      }
      return table.move(seat.si, token);
    },
  };
}
