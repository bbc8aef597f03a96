// Assembles the server: settings, database, the configuration port and the Socket.IO port.
import { createServer as createHttpServer } from 'node:http';
import { createServer as createHttpsServer } from 'node:https';
import { readFileSync } from 'node:fs';
import { createPublicKey } from 'node:crypto';
import { dirname, join } from 'node:path';
import { Server as SocketServer } from 'socket.io';
import { loadSettings, maintenanceOn, mergeDeep } from './config.js';
import { Store } from './store.js';
import { RedisStore, UsedTokensInRedis } from './redis-store.js';
import { Cluster } from './cluster.js';
import { Dice } from './dice.js';
import { Avatars } from './avatars.js';
import { Game } from './game.js';
import { createLogger } from './log.js';
import { configRoutes, sendJson } from './http-routes.js';
import { testControlRoutes } from './test-control.js';
import { IdentityVerifier } from './identity.js';
import { SandboxIdentityProvider, identityRoutes } from './sandbox/identity-provider.js';
import { loadOrCreateKeyPair } from './sandbox/keys.js';
import { SandboxStore } from './sandbox/store.js';
import { SandboxAdNetwork } from './sandbox/ads.js';
import { coinOffers } from './config.js';
import { checkDeployment, sandboxServices } from './deployment.js';
import { AddressCap } from './limits.js';
import { StateSeal, loadOrCreateStateKey } from './state-seal.js';
import { SqliteTableKeeper } from './table-keeper.js';

// Both ports speak TLS when the configuration names a certificate and its key (PEM files).
function serverFactory(tls) {
  if (!tls?.cert && !tls?.key) return { scheme: 'http', create: (handler) => createHttpServer(handler) };
  if (!tls.cert || !tls.key) throw new Error('config: "tls" needs both "cert" and "key"');
  const read = (what, path) => {
    try {
      return readFileSync(path);
    } catch (err) {
      throw new Error(`config: cannot read the TLS ${what} ${path}: ${err.message}`);
    }
  };
  const options = { cert: read('certificate', tls.cert), key: read('key', tls.key) };
  return { scheme: 'https', create: (handler) => createHttpsServer(options, handler) };
}

function listen(server, port, host) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve(server.address().port);
    });
  });
}

const WILDCARD_HOSTS = new Set(['0.0.0.0', '::', '']);

// The sandbox services, switched on by --sandbox over whatever the configuration says.
const SANDBOX_ON = { sandbox: { enabled: true }, identity: { sandbox: true } };

function readRedisCa(path) {
  if (!path) return null;
  try {
    return readFileSync(path, 'utf8');
  } catch (err) {
    throw new Error(`cannot read the Redis certificate authority ${path}: ${err.message}`);
  }
}

export class LudoServer {
  // options: host, configPort, socketPort, db, config (file), tlsCert, tlsKey, sandbox,
  // sandboxKeys, redis, redisCa, testControl, overrides, log, clock (a function giving the time in
  // milliseconds; tests move it)
  constructor(options) {
    this.options = { host: '127.0.0.1', configPort: 3000, socketPort: 3001, db: ':memory:', ...options };
    this.log = options.log ?? createLogger();
    this.settings = this.readSettings();
    const seal = this.stateSeal();
    // With a Redis server, accounts and tables are shared with the other processes using it.
    this.cluster = this.options.redis
      ? new Cluster({ url: this.options.redis, ca: readRedisCa(this.options.redisCa), log: this.log, seal })
      : null;
    this.store = this.cluster
      ? new RedisStore(this.cluster.redis, () => this.settings.game, this.log)
      : new Store(this.options.db, () => this.settings.game, this.log);
    this.dice = new Dice();
    this.avatars = new Avatars(this.settings.avatarCount);
    const { identity } = this.settings;
    // Several processes of one game world share the sandbox keys, so a sign-in token made by
    // one is good on all.
    this.identityProvider = identity.sandbox ? new SandboxIdentityProvider({
      lifetimeS: identity.tokenLifetimeS,
      keys: this.cluster ? loadOrCreateKeyPair(this.sandboxDir(), 'identity') : null,
    }) : null;
    this.identity = new IdentityVerifier(identity, {
      sandboxKey: this.identityProvider?.publicKey,
      ...(this.cluster ? { used: new UsedTokensInRedis(this.cluster.redis) } : {}),
    });
    this.startSandbox();
    this.game = new Game({
      settings: this.settings,
      store: this.store,
      dice: this.dice,
      avatars: this.avatars,
      identity: this.identity,
      log: this.log,
      baseUrl: () => this.baseUrl(),
      trust: this.trust(),
      ...(this.options.clock ? { clock: this.options.clock } : {}),
    });
    // One process keeps its tables in its database (with --redis the cluster keeps them in Redis).
    if (!this.cluster) this.game.keeper = new SqliteTableKeeper({ store: this.store, seal, log: this.log });
  }

  // The key that seals stored tables: --state-key, else a file beside the database (with --redis
  // in the shared sandbox-keys folder). Several processes without a shared key cannot take over
  // each other's tables: a dead process's tables are then refunded.
  stateSeal() {
    const { stateKey, db, redis, sandboxKeys } = this.options;
    let file = stateKey ?? null;
    if (!file && !redis && db !== ':memory:') file = join(dirname(db), 'table-state.key');
    if (!file && redis && sandboxKeys) file = join(sandboxKeys, 'table-state.key');
    if (!file && redis) {
      this.log.warn('cluster: no --state-key: tables are not stored, and a dead process\'s tables are refunded');
      return null;
    }
    return new StateSeal(loadOrCreateStateKey(file));
  }

  // Defaults, the operator's file, the code's overrides, then --sandbox; checked before use.
  readSettings() {
    const overrides = this.options.sandbox ? mergeDeep(this.options.overrides ?? {}, SANDBOX_ON) : this.options.overrides;
    const settings = loadSettings({ configPath: this.options.config, overrides });
    checkDeployment(settings, this.options.host);
    return settings;
  }

  // Which sandbox services run: their keys are the ones trusted where none is configured.
  get sandboxOn() {
    return sandboxServices(this.settings).length > 0;
  }

  // The sandbox store and advertising network, stand-ins for the real services on the same
  // configuration port. They keep their signing keys; the game only gets the public keys.
  startSandbox() {
    this.sandbox = [];
    if (!this.settings.sandbox?.enabled) return;
    const dir = this.sandboxDir();
    this.sandboxStore = new SandboxStore({
      keys: loadOrCreateKeyPair(dir, 'store'),
      products: () => [coinOffers(this.settings).iapProduct],
      proveAccount: (account, token) => this.store.proveAccount(account, token),
      log: this.log,
      dir,
    });
    this.sandboxAds = new SandboxAdNetwork({ keys: loadOrCreateKeyPair(dir, 'ads'), log: this.log });
    this.sandbox = [this.sandboxStore, this.sandboxAds];
  }

  sandboxDir() {
    const { db, sandboxKeys } = this.options;
    return sandboxKeys ?? (db === ':memory:' ? null : join(dirname(db), 'sandbox-keys'));
  }

  // Public keys that vouch for receipts and reward tokens: the configured ones (the real store's
  // and advertising network's), else the sandbox's when it runs (checkDeployment refused a start
  // with neither).
  trust() {
    const key = (pem, fallback) => (pem ? createPublicKey(pem) : fallback ?? null);
    return {
      store: key(this.settings.shop.storePublicKey, this.sandboxStore?.publicKey),
      ads: key(this.settings.shop.adsPublicKey, this.sandboxAds?.publicKey),
    };
  }

  // Address of the configuration port as clients reach it (pictures, invite links).
  baseUrl() {
    if (this.settings.publicBaseUrl) return this.settings.publicBaseUrl.replace(/\/$/, '');
    const host = WILDCARD_HOSTS.has(this.options.host) ? '127.0.0.1' : this.options.host;
    return `${this.scheme ?? 'http'}://${host.includes(':') ? `[${host}]` : host}:${this.configPort}`;
  }

  async start() {
    const tls = {
      cert: this.options.tlsCert || this.settings.tls?.cert,
      key: this.options.tlsKey || this.settings.tls?.key,
    };
    const { scheme, create } = serverFactory(tls);
    this.scheme = scheme;
    const routes = configRoutes({ settings: () => this.settings, avatars: this.avatars });
    const control = testControlRoutes(this);
    const sandboxIdentity = this.identityProvider ? identityRoutes(this.identityProvider) : null;
    this.configHttp = create(async (req, res) => {
      try {
        const url = new URL(req.url, 'http://localhost');
        if (url.pathname.startsWith('/test/')) {
          if (await control(req, res, url)) return;
        } else if (url.pathname.startsWith('/sandbox/google/')) {
          if (sandboxIdentity && await sandboxIdentity(req, res, url)) return;
        } else if (url.pathname.startsWith('/sandbox/')) {
          for (const service of this.sandbox) if (await service.route(req, res, url, sendJson)) return;
        } else if (routes(req, res, url)) {
          return;
        }
        sendJson(res, 404, { error: 'not found' });
      } catch (err) {
        this.log.error(`http ${req.url}: ${err.stack || err}`);
        if (!res.headersSent) sendJson(res, 500, { error: 'internal error' });
      }
    });
    this.socketHttp = create((req, res) => sendJson(res, 404, { error: 'not found' }));
    const limits = () => this.settings.limits ?? {};
    const perAddress = new AddressCap(() => limits().connectionsPerAddress);
    this.io = new SocketServer(this.socketHttp, {
      path: '/socket.io/',
      serveClient: false,
      cors: { origin: false },
      // The largest real request (a sign-in with its identity token, four advert tokens) is some
      // 9 KB; a longer message closes its connection.
      maxHttpBufferSize: limits().maxMessageBytes || 1e6,
      allowRequest: (req, callback) => {
        const ok = perAddress.admit(req.socket.remoteAddress);
        if (!ok) this.capped(req.socket.remoteAddress);
        callback(ok ? null : 'too many connections from this address', ok);
      },
    });
    this.io.engine.on('connection', (conn) => {
      const address = conn.request?.socket?.remoteAddress ?? conn.remoteAddress;
      if (!perAddress.opened(address)) {
        this.capped(address);
        conn.close();
      }
      conn.once('close', () => perAddress.closed(address));
    });
    this.game.io = this.io;
    if (this.cluster) await this.cluster.start(this.io, this.game);
    this.io.on('connection', (socket) => this.game.attach(socket));
    this.game.resumeKept();
    this.configPort = await listen(this.configHttp, this.options.configPort, this.options.host);
    this.socketPort = await listen(this.socketHttp, this.options.socketPort, this.options.host);
    return { configPort: this.configPort, socketPort: this.socketPort };
  }

  // One line per address and minute: a client past the cap of connections per address.
  capped(address) {
    const now = Date.now();
    this.cappedAt ??= new Map();
    if (now - (this.cappedAt.get(address) ?? 0) < 60000) return;
    this.cappedAt.set(address, now);
    if (this.cappedAt.size > 1000) this.cappedAt.clear();
    this.log.warn(`connections: ${address} has ${this.settings.limits.connectionsPerAddress} open; more are refused`);
  }

  // Re-reads the operator's configuration file; a change of maintenance mode is announced. A file
  // that fails the start's checks changes nothing.
  reload() {
    const before = maintenanceOn(this.settings);
    const fresh = this.readSettings();
    for (const key of Object.keys(fresh)) this.settings[key] = fresh[key];
    this.game.restartHeartbeat();
    if (maintenanceOn(this.settings) !== before) this.game.broadcastMaintenance(this.io);
  }

  async stop() {
    // The tables of this process end with their fees refunded (with several processes the
    // cluster also tidies up what it shares in Redis).
    if (this.cluster?.hub) await this.cluster.stop();
    else this.game.endTablesForStop();
    this.game.stop();
    if (this.io) {
      // The connections close as in a drop, so that clients reconnect and rejoin their stored
      // tables (this process's connections only).
      for (const socket of this.io.of('/').sockets.values()) socket.conn.close();
      await new Promise((resolve) => this.io.close(() => resolve()));
    }
    this.game.keeper?.flush();
    for (const srv of [this.configHttp, this.socketHttp]) {
      if (!srv?.listening) continue;
      srv.closeAllConnections?.();
      await new Promise((resolve) => srv.close(() => resolve()));
    }
    this.store.close();
    await this.cluster?.close();
  }
}
