// Test control (only with --test-control, only from loopback): lets end-to-end tests fix the
// dice, the timings, the configuration and the board, and poke at users and sockets.
import { mergeDeep, GAME_CONFIG_KEYS } from './config.js';
import { POWER_KEYS } from './store.js';
import { HOME_POS } from './board.js';
import { sendJson } from './http-routes.js';
import { CHEAT_MODES } from './cheat.js';
import { isLoopbackAddress, isLoopbackHost } from './deployment.js';

const TIMING_KEYS = ['botDelayMs', 'botWaitMs', 'turnTimeMs', 'loadDelayMs', 'startDelayMs', 'moveStepMs',
  'moveSettleMs', 'captureDelayMs', 'captureStepMs', 'homeDelayMs', 'passDelayMs', 'icDelayMs', 'heartbeatMs', 'privateWaitMs',
  'quickTurnTimeMs', 'playAgainWaitMs', 'diceWaitMs'];


async function readBody(req) {
  let size = 0;
  const chunks = [];
  for await (const c of req) {
    size += c.length;
    if (size > 1 << 20) throw new Error('body too large');
    chunks.push(c);
  }
  const text = Buffer.concat(chunks).toString('utf8');
  if (text.trim() === '') return {};
  const body = JSON.parse(text);
  if (body === null || typeof body !== 'object' || Array.isArray(body)) throw new Error('body must be a JSON object');
  return body;
}

class ControlError extends Error {}

const need = (cond, msg) => {
  if (!cond) throw new ControlError(msg);
};
const isDie = (v) => Number.isInteger(v) && v >= 1 && v <= 6;
const isHex = (v, digits) => typeof v === 'string' && v.length === digits && /^[0-9a-f]*$/.test(v);

export function testControlRoutes(server) {
  const { game, dice, store } = server;

  function userSocket(uid) {
    const socket = game.sockets.get(uid);
    need(socket, `user ${uid} has no open socket`);
    return socket;
  }

  const routes = {
    dice(b) {
      need(Array.isArray(b.values) && b.values.every(isDie), '"values" must be dice values 1..6');
      if (b.clear) dice.clear();
      dice.queue(b.values, b.tbid || null);
      return { queued: b.values.length };
    },
    fairdice(b) {
      need(typeof b.tableId === 'string' && /^[0-9a-zA-Z_-]{1,64}$/.test(b.tableId), '"tableId" must be 1 to 64 letters, digits, "_" or "-"');
      need(!game.tables.has(b.tableId), `table ${b.tableId} exists`);
      need(isHex(b.secret, 64), '"secret" must be 64 lowercase hex digits');
      game.nextFair = { tableId: b.tableId, secret: Buffer.from(b.secret, 'hex') };
      return { tableId: b.tableId };
    },
    cheat(b) {
      need(CHEAT_MODES.includes(b.mode), `"mode" must be one of ${CHEAT_MODES.join(', ')}`);
      // A cheating server only ever listens on loopback: one reachable from elsewhere cannot cheat.
      need(isLoopbackHost(server.options.host), 'a server that listens beyond loopback does not cheat');
      game.cheatMode = b.mode;
      return { mode: b.mode };
    },
    timing(b) {
      const g = server.settings.game;
      if (b.turnTime !== undefined) b.turnTimeMs = b.turnTime * 1000;
      for (const k of TIMING_KEYS) {
        if (b[k] === undefined) continue;
        need(Number.isFinite(b[k]) && b[k] >= 0, `"${k}" must be a number of milliseconds`);
        g[k] = b[k];
      }
      if (b.heartbeatMs !== undefined) game.restartHeartbeat();
      return Object.fromEntries(TIMING_KEYS.map((k) => [k, g[k]]));
    },
    maintenance(b) {
      need(typeof b.flag === 'boolean', '"flag" must be true or false');
      server.settings.gameConfig.MAINTENANCE_MODE = b.flag;
      game.broadcastMaintenance(server.io);
      return { flag: b.flag };
    },
    config(b) {
      const s = server.settings;
      const before = game.maintenance();
      for (const [k, v] of Object.entries(b)) {
        if (GAME_CONFIG_KEYS.includes(k)) s.gameConfig[k] = v;
        else if (['game', 'shop', 'remoteConfig', 'gameConfig'].includes(k)) s[k] = mergeDeep(s[k], v);
        else if (k === 'publicBaseUrl') s.publicBaseUrl = String(v);
        else throw new ControlError(`unknown configuration key "${k}"`);
      }
      if (game.maintenance() !== before) game.broadcastMaintenance(server.io);
      return { gameConfig: s.gameConfig, game: s.game, shop: s.shop };
    },
    disconnect(b) {
      const socket = userSocket(b.uid);
      // "drop" cuts the connection as a network loss would (the client reconnects by itself);
      // "kick" is the server's disconnect, after which a client does not reconnect.
      if (b.mode === 'kick') socket.disconnect(true);
      else socket.conn.close();
      return { closed: b.uid };
    },
    send(b) {
      need(typeof b.en === 'string' && b.en !== '', '"en" must be a string');
      userSocket(b.uid).emit('res', { en: b.en, data: b.data ?? {} });
      return { sent: b.en };
    },
    user(b) {
      const user = store.getUser(b.uid);
      need(user, `unknown user ${b.uid}`);
      if (b.coins !== undefined) {
        need(Number.isInteger(b.coins) && b.coins >= 0, '"coins" must be a whole number');
        store.setCoins(user.id, b.coins);
      }
      const powers = { ...user.powers };
      for (const k of POWER_KEYS) {
        if (b[k] === undefined) continue;
        need(Number.isInteger(b[k]) && b[k] >= 0, `"${k}" must be a whole number`);
        powers[k] = b[k];
      }
      store.setPowers(user.id, powers);
      return store.getUser(user.id);
    },
    tokens(b) {
      const table = game.tables.get(b.tbid);
      need(table, `unknown table ${b.tbid}`);
      const seat = table.seats.get(b.si);
      need(seat && !seat.left, `no player at seat ${b.si}`);
      need(Array.isArray(b.positions) && b.positions.length === 4
        && b.positions.every((p) => Number.isInteger(p) && p >= 1 && p <= HOME_POS), '"positions" must be four positions 1..57');
      seat.tokens = [...b.positions];
      if (b.captures !== undefined) seat.captures = b.captures | 0;
      if (b.winScore !== undefined) table.winScore = b.winScore | 0;
      return { si: seat.si, tokens: seat.tokens };
    },
    tables() {
      return { tables: game.snapshot() };
    },
    users() {
      return {
        users: store.listUsers().map((u) => ({
          _id: u.id, un: u.name, ult: u.ult, coins: u.coins, ...u.powers,
          tbid: game.userTable.get(u.id)?.id ?? '', connected: game.isConnected(u.id),
        })),
      };
    },
  };

  return async (req, res, url) => {
    const m = /^\/test\/([a-z]+)$/.exec(url.pathname);
    if (!m) return false;
    if (!server.options.testControl || !isLoopbackAddress(req.socket.remoteAddress)) {
      sendJson(res, 403, { error: 'test control is off' });
      return true;
    }
    const route = Object.hasOwn(routes, m[1]) ? routes[m[1]] : null;
    const readOnly = m[1] === 'tables' || m[1] === 'users';
    if (!route || (req.method !== 'POST' && !(readOnly && req.method === 'GET'))) {
      sendJson(res, 404, { error: `no test route ${req.method} ${url.pathname}` });
      return true;
    }
    try {
      const body = req.method === 'POST' ? await readBody(req) : {};
      sendJson(res, 200, { ok: true, ...route(body) });
    } catch (err) {
      sendJson(res, 400, { ok: false, error: err.message });
    }
    return true;
  };
}
