// Getting seated: public tables by seat count and fee, private tables under a room code,
// leaving, and the rejoin of a running table.
import { BadRequest, bool, diceRequest, int, oneOf, str } from './fields.js';
import { settle } from './settle.js';
import { quickKey } from './quick.js';

const ROOM_CODE = /^[A-Z0-9]{5}$/;

export function lobbyHandlers(hub) {
  const { store } = hub;

  function refuseForMaintenance(socket) {
    if (!hub.maintenance()) return false;
    hub.emit(socket, 'MAINTENANCE', { flag: true });
    return true;
  }

  // Whether the user can pay `fee` once it has left its current table: a seat at a table that
  // has not started gives its fee back on leaving. Asked before anything changes, so a refusal
  // leaves the user where it sits.
  function canPay(user, fee) {
    const table = hub.userTable.get(user.id);
    const refund = table && table.status === 'waiting' && table.seatOf(user.id) ? table.fee : 0;
    return store.getUser(user.id).coins + refund >= fee;
  }

  function seatPublic(user, maxSeat, fee, diceLess, quick, dice) {
    // With several processes the seat was taken across them: at that table, made by its first player.
    const reserved = hub.reservedTable.get(user.id);
    hub.reservedTable.delete(user.id);
    const open = (t) => t.status === 'waiting' && !t.isFull();
    let table = reserved ? hub.tables.get(reserved) : [...hub.tables.values()].find((t) => t.kind === 'normal'
      && open(t) && t.maxSeat === maxSeat && t.fee === fee && t.diceLess === diceLess && t.quick === quick);
    // A reserved table that filled while the fee was taken: a table of its own, which bots fill.
    if (table && !open(table)) table = null;
    if (!table) {
      const id = reserved && !hub.tables.has(reserved) ? { id: reserved } : {};
      table = hub.createTable({ ...id, kind: 'normal', maxSeat, fee, diceLess, quick });
      table.armBotFill();
    }
    hub.seatUser(table, user, dice);
    hub.send(user.id, 'GTI', table.view.gti(user.id));
    if (table.isFull()) table.startPublic();
  }

  // Takes the fee (with several processes checked against the balance in Redis, so it answers
  // later), then `seat` runs; a refusal answers `refuse`. `stillFree` is asked again once the fee
  // is taken: a table that filled meanwhile gives the fee back.
  function payFee(user, fee, { refuse, stillFree = () => true, seat }) {
    return settle(store.trySpend(user.id, fee), (after) => {
      if (after === null) return refuse('coins');
      if (!stillFree()) {
        store.addCoins(user.id, fee);
        return refuse('taken');
      }
      seat();
      return null;
    });
  }

  return {
    PLAY_GAME({ socket, user }, data) {
      const maxSeat = oneOf(int(data, 'maxSeat'), [2, 4], 'maxSeat');
      const fee = int(data, 'boot');
      if (!hub.settings.game.bootLevels.some((b) => b.boot === fee)) throw new BadRequest('"boot" is not a fee level');
      const diceLess = oneOf(str(data, 'gameType', { optional: true }) || 'normal', ['normal', 'diceLess'], 'gameType') === 'diceLess';
      const dice = diceRequest(data);
      const quick = quickKey(data);
      if (refuseForMaintenance(socket)) return null;
      const current = hub.userTable.get(user.id);
      if (current && current.kind === 'normal' && current.status === 'waiting') {
        // Answered, so the client can close its waiting; the seat is kept and starts when full.
        hub.emit(socket, 'WC', { msg: 'You are already waiting for a table. It starts when it is full.' });
        return null;
      }
      if (!canPay(user, fee)) {
        hub.emit(socket, 'ERROR', { msg: 'Not enough coins for this table.' });
        return null;
      }
      hub.leaveTable(user.id);
      return payFee(user, fee, {
        refuse: () => hub.emit(socket, 'ERROR', { msg: 'Not enough coins for this table.' }),
        seat: () => seatPublic(user, maxSeat, fee, diceLess, quick, dice),
      });
    },

    CPT({ socket, user }, data) {
      const fee = int(data, 'bv');
      const code = str(data, 'code').toUpperCase();
      const maxSeat = oneOf(int(data, 'maxSeat'), [2, 4], 'maxSeat');
      if (!hub.settings.game.privateFees.includes(fee)) throw new BadRequest('"bv" is not a private table fee');
      const dice = diceRequest(data);
      const quick = quickKey(data);
      if (refuseForMaintenance(socket)) return null;
      if (!ROOM_CODE.test(code)) return hub.emit(socket, 'WC', { msg: 'Invalid room code.' });
      const existing = hub.codes.get(code);
      if (existing && existing.seatOf(user.id) && existing.status === 'waiting') {
        return hub.emit(socket, 'GTI', existing.view.gti(user.id));
      }
      if (existing) return hub.emit(socket, 'WC', { msg: 'This room code is already in use. Please create a new room.' });
      if (!canPay(user, fee)) {
        return hub.emit(socket, 'WC', { msg: 'You do not have enough coins to create this table.' });
      }
      hub.leaveTable(user.id);
      return payFee(user, fee, {
        refuse: (why) => hub.emit(socket, 'WC', {
          msg: why === 'coins' ? 'You do not have enough coins to create this table.'
            : 'This room code is already in use. Please create a new room.',
        }),
        stillFree: () => !hub.codes.has(code),
        seat: () => {
          const table = hub.createTable({ kind: 'private', maxSeat, fee, code, adminId: user.id, quick });
          table.armExpiry();
          hub.seatUser(table, user, dice);
          hub.emit(socket, 'GTI', table.view.gti(user.id));
        },
      });
    },

    JFPT({ socket, user }, data) {
      const code = str(data, 'code').toUpperCase();
      const dice = diceRequest(data);
      if (refuseForMaintenance(socket)) return null;
      const table = hub.codes.get(code);
      if (!table) return hub.emit(socket, 'WC', { msg: 'Invalid room code.' });
      if (table.seatOf(user.id)) return hub.emit(socket, 'GTI', table.view.gti(user.id));
      if (table.status !== 'waiting' || table.isFull()) return hub.emit(socket, 'WC', { msg: 'This table is full.' });
      if (!canPay(user, table.fee)) {
        return hub.emit(socket, 'WC', { msg: 'You do not have enough coins to join this table.' });
      }
      hub.leaveTable(user.id);
      return payFee(user, table.fee, {
        refuse: (why) => hub.emit(socket, 'WC', {
          msg: why === 'coins' ? 'You do not have enough coins to join this table.' : 'This table is full.',
        }),
        stillFree: () => hub.codes.get(code) === table && table.status === 'waiting' && !table.isFull(),
        seat: () => {
          const seat = hub.seatUser(table, user, dice);
          hub.emit(socket, 'GTI', table.view.gti(user.id));
          for (const other of table.humans()) if (other !== seat) hub.send(other.uid, 'JT', table.view.jt(seat));
          if (table.isFull()) table.startPrivate();
        },
      });
    },

    LT({ user }) {
      if (!hub.leaveTable(user.id)) return 'not at a table';
      return null;
    },

    RJT({ socket, user }, data) {
      const fromPlay = bool(data, 'fromPlay');
      str(data, 'gameType', { optional: true });
      const table = hub.userTable.get(user.id);
      if (!table || !table.seatOf(user.id)) return hub.emit(socket, 'RJTN', {});
      hub.emit(socket, 'RJT_GTI', table.view.rejoin(user.id, fromPlay));
      return null;
    },
  };
}
