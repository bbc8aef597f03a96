// Command-line options, each also settable by an environment variable.
import { homedir } from 'node:os';
import { join } from 'node:path';

export function defaultDbPath(env = process.env) {
  const base = env.XDG_DATA_HOME || join(env.HOME || homedir(), '.local', 'share');
  return join(base, 'ludo-server', 'ludo.db');
}

const USAGE = `usage: node main.js [options]
  --host ADDR          listen address (LUDO_HOST, default 127.0.0.1)
  --config-port N      HTTP configuration port (LUDO_CONFIG_PORT, default 3000)
  --socket-port N      Socket.IO port (LUDO_SOCKET_PORT, default 3001)
  --db FILE            SQLite database file (LUDO_DB, default ~/.local/share/ludo-server/ludo.db)
  --config FILE        configuration file (LUDO_CONFIG, default config/default.json)
  --tls-cert FILE      serve both ports over TLS with this certificate (PEM; LUDO_TLS_CERT)
  --tls-key FILE       and this private key (PEM; LUDO_TLS_KEY); default: "tls" of the config
  --sandbox            run the sandbox store, advertising network and Google sign-in
                       (they sign for anyone: loopback only; LUDO_SANDBOX=1). Without
                       it the configuration names the real keys (server/README.md)
  --sandbox-keys DIR   folder of the sandbox store's and adverts' signing keys (with
                       --redis also the sandbox Google sign-in's: give every process
                       the same folder) (LUDO_SANDBOX_KEYS, default: sandbox-keys
                       beside the database)
  --redis URL          share accounts and tables with other processes through this Redis
                       server, e.g. redis://127.0.0.1:6379 (LUDO_REDIS; default: none, the
                       SQLite database and one process); rediss://user:password@host
                       for TLS and a Redis user
  --redis-ca FILE      also trust this certificate authority (PEM) for rediss://
                       (LUDO_REDIS_CA)
  --state-key FILE     key that seals the stored tables (LUDO_STATE_KEY; made when missing;
                       default: table-state.key beside the database, with --redis in the
                       --sandbox-keys folder; give every process the same file)
  --test-control       enable the loopback-only /test/ API (LUDO_TEST_CONTROL=1)
  --help               show this text`;

function parsePort(text, name) {
  const n = Number(text);
  if (!Number.isInteger(n) || n < 0 || n > 65535) throw new Error(`${name}: not a port: ${text}`);
  return n;
}

const isOn = (v) => ['1', 'true', 'yes'].includes(String(v || '').toLowerCase());

export function parseOptions(argv, env = process.env) {
  const opts = {
    host: env.LUDO_HOST || '127.0.0.1',
    configPort: parsePort(env.LUDO_CONFIG_PORT ?? '3000', 'LUDO_CONFIG_PORT'),
    socketPort: parsePort(env.LUDO_SOCKET_PORT ?? '3001', 'LUDO_SOCKET_PORT'),
    db: env.LUDO_DB || defaultDbPath(env),
    config: env.LUDO_CONFIG || undefined,
    tlsCert: env.LUDO_TLS_CERT || undefined,
    tlsKey: env.LUDO_TLS_KEY || undefined,
    sandboxKeys: env.LUDO_SANDBOX_KEYS || undefined,
    redis: env.LUDO_REDIS || undefined,
    redisCa: env.LUDO_REDIS_CA || undefined,
    stateKey: env.LUDO_STATE_KEY || undefined,
    sandbox: isOn(env.LUDO_SANDBOX),
    testControl: isOn(env.LUDO_TEST_CONTROL),
    help: false,
  };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const [flag, inline] = arg.includes('=') ? arg.split(/=(.*)/s, 2) : [arg, undefined];
    const value = () => {
      if (inline !== undefined) return inline;
      if (i + 1 >= argv.length) throw new Error(`${flag} needs a value`);
      return argv[++i];
    };
    switch (flag) {
      case '--host': opts.host = value(); break;
      case '--config-port': opts.configPort = parsePort(value(), flag); break;
      case '--socket-port': opts.socketPort = parsePort(value(), flag); break;
      case '--db': opts.db = value(); break;
      case '--config': opts.config = value(); break;
      case '--tls-cert': opts.tlsCert = value(); break;
      case '--tls-key': opts.tlsKey = value(); break;
      case '--sandbox-keys': opts.sandboxKeys = value(); break;
      case '--redis': opts.redis = value(); break;
      case '--redis-ca': opts.redisCa = value(); break;
      case '--state-key': opts.stateKey = value(); break;
      case '--sandbox': opts.sandbox = true; break;
      case '--test-control': opts.testControl = true; break;
      case '--help': case '-h': opts.help = true; break;
      default: throw new Error(`unknown option ${arg}\n${USAGE}`);
    }
  }
  return opts;
}

export { USAGE };
