// Sign-up and sign-in ("SP"), the profile ("MP"), the referral code ("GRC") and the fee list.
import { createHash } from 'node:crypto';
import { str } from './fields.js';

function guestName() {
  return `Guest${Math.floor(10000 + Math.random() * 90000)}`;
}

export function accountHandlers(hub) {
  const { store } = hub;

  const refusals = {
    token: 'Sign-in refused: this device does not hold the key of this account.',
    identity: 'Google sign-in could not be verified. Please sign in with Google again.',
  };

  // Who signs in: { user, token } (token: a newly issued account token, or '') or { refused }.
  // A known account signs in only with its own account token ("at"); an account made before
  // tokens existed gets one now. A Google account is found by its Google id, and a guest that
  // signs in with Google for the first time keeps its account when it proves it with its token.
  function resolveUser(data) {
    const id = str(data, '_id', { optional: true });
    const ult = str(data, 'ult', { optional: true }) === 'google' ? 'google' : 'guest';
    const gid = str(data, 'gid', { optional: true });
    const un = str(data, 'un', { optional: true, max: 1024 }).trim().slice(0, 32);
    const at = str(data, 'at', { optional: true, max: 128 });
    const issued = (user) => ({ user, token: store.issueToken(user.id) });
    const known = store.getUser(id);
    const proven = Boolean(known) && store.tokenMatches(known.id, at);
    if (ult === 'google' && gid) {
      const linked = store.findByGid(gid);
      if (linked) return issued(linked);
      if (known && known.ult === 'guest' && proven) return issued(store.linkGoogle(known.id, gid, un || known.name));
      return issued(store.createUser({ ult, gid, name: un || guestName(), avatar: hub.avatars.pick() }));
    }
    if (known && known.ult === ult) {
      if (!known.hasToken) return issued(known);
      return proven ? { user: known, token: '' } : { refused: 'token' };
    }
    return issued(store.createUser({ ult, name: guestName(), avatar: hub.avatars.pick() }));
  }

  function profile(user) {
    return {
      _id: user.id,
      ult: user.ult,
      un: user.name,
      pp: hub.ppUrl(user.avatar),
      coins: user.coins,
      ...user.powers,
    };
  }

  return {
    SP({ socket }, data) {
      const { user, token, refused } = resolveUser(data);
      if (refused) {
        // The socket stays as it was; the client keeps its stored account and shows "msg".
        hub.emit(socket, 'SP', { err: refused, msg: refusals[refused] });
        return `refused: ${refused === 'token' ? 'account token missing or wrong' : 'identity not proven'}`;
      }
      hub.bind(socket, user.id);
      // A public table that has not started holds nothing worth coming back to.
      const waiting = hub.userTable.get(user.id);
      if (waiting && waiting.kind === 'normal' && waiting.status === 'waiting') hub.leaveTable(user.id);
      const table = hub.userTable.get(user.id);
      const fresh = store.getUser(user.id);
      hub.emit(socket, 'SP', {
        tbid: table ? table.id : '',
        _id: fresh.id,
        ult: fresh.ult,
        un: fresh.name,
        pp: hub.ppUrl(fresh.avatar),
        coins: fresh.coins,
        gameType: table ? table.view.gameType() : '',
        ...(token ? { at: token } : {}),
      });
      if (!table) {
        // Lets the client close a "Reconnecting.." overlay once its lobby has loaded.
        hub.later(hub.settings.game.icDelayMs, () => {
          if (socket.connected && socket.data.uid === user.id) hub.emit(socket, 'IC', {});
        });
      }
    },

    MP({ socket, user }) {
      hub.emit(socket, 'MP', profile(user));
    },

    GRC({ socket, user }) {
      const code = createHash('sha256').update(`refer:${user.id}`).digest('hex').slice(0, 8).toUpperCase();
      hub.emit(socket, 'GRC', { code, link: `${hub.baseUrl()}/ludo/refer?code=${code}` });
    },

    GETBOOT({ socket }) {
      hub.emit(socket, 'GETBOOT', { boot_amount: hub.settings.game.bootLevels });
    },
  };
}
