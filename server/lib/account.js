// Sign-up and sign-in ("SP"), the profile ("MP"), the referral code ("GRC") and the fee list.
import { createHash } from 'node:crypto';
import { str } from './fields.js';
import { IdentityRefused, newSignInNonce } from './identity.js';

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
  // A known account signs in only with its own account token ("at"); a guest account made before
  // tokens existed gets one now. A Google sign-in is proven by an identity token (`identity`, the
  // checked "oft"): its account is found by the Google id in the token, never by the request's
  // "gid", and a guest that signs in with Google for the first time keeps its account when the
  // request also carries that guest's token.
  function resolveUser({ id, ult, un, at }, identity) {
    const issued = (user) => ({ user, token: store.issueToken(user.id) });
    const known = store.getUser(id);
    const proven = Boolean(known) && store.tokenMatches(known.id, at);
    if (identity) {
      const linked = store.findByGid(identity.gid);
      if (linked) return issued(linked);
      const name = un || identity.name || guestName();
      if (known && known.ult === 'guest' && proven) return issued(store.linkGoogle(known.id, identity.gid, name));
      return issued(store.createUser({ ult, gid: identity.gid, name, avatar: hub.avatars.pick() }));
    }
    if (ult === 'google') {
      // Without an identity token only the account's own token signs a Google account in (the
      // sign-in again after a drop).
      return known && known.ult === 'google' && proven ? { user: known, token: '' } : { refused: 'identity' };
    }
    if (known && known.ult === ult) {
      if (!known.hasToken) return issued(known);
      return proven ? { user: known, token: '' } : { refused: 'token' };
    }
    return issued(store.createUser({ ult, name: guestName(), avatar: hub.avatars.pick() }));
  }

  // The sign-in's fields, all checked before anything changes.
  function signInFields(data) {
    return {
      id: str(data, '_id', { optional: true }),
      ult: str(data, 'ult', { optional: true }) === 'google' ? 'google' : 'guest',
      un: str(data, 'un', { optional: true, max: 1024 }).trim().slice(0, 32),
      at: str(data, 'at', { optional: true, max: 128 }),
      oft: str(data, 'oft', { optional: true, max: 8192 }),
    };
  }

  function refuse(socket, refused, why) {
    // The socket stays as it was; the client keeps its stored account and shows "msg".
    hub.emit(socket, 'SP', { err: refused, msg: refusals[refused] });
    return `refused: ${why}`;
  }

  function signIn(socket, fields, identity) {
    const { user, token, refused } = resolveUser(fields, identity);
    if (refused) return refuse(socket, refused, refused === 'token' ? 'account token missing or wrong' : 'Google sign-in without proof');
    if (!socket.connected) return null; // gone while its identity token was checked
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
      ...noticeFor(fresh.id),
    });
    if (!table) {
      // Lets the client close a "Reconnecting.." overlay once its lobby has loaded.
      hub.later(hub.settings.game.icDelayMs, () => {
        if (socket.connected && socket.data.uid === user.id) hub.emit(socket, 'IC', {});
      });
    }
    return null;
  }

  // What the user is told once at this sign-in (a table a server stop ended), as the added key.
  function noticeFor(uid) {
    const notice = store.takeNotice(uid);
    return notice ? { notice } : {};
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
      const fields = signInFields(data);
      if (fields.ult !== 'google' || fields.oft === '') return signIn(socket, fields, null);
      // The nonce proves one sign-in once: used or refused, it is gone.
      const nonce = socket.data.signInNonce ?? null;
      socket.data.signInNonce = null;
      return hub.identity.verify(fields.oft, { nonce }).then(
        (identity) => signIn(socket, fields, identity),
        (err) => {
          if (!(err instanceof IdentityRefused)) throw err;
          return refuse(socket, 'identity', `identity token refused: ${err.message}`);
        },
      );
    },

    // A nonce for this connection's next Google sign-in: the identity token must carry it.
    GETNONCE({ socket }) {
      socket.data.signInNonce = newSignInNonce();
      hub.emit(socket, 'GETNONCE', { nonce: socket.data.signInNonce });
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
