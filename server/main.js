#!/usr/bin/env node
// Starts the reference game server: `node main.js --help` lists the options.
import { parseOptions, USAGE } from './lib/options.js';
import { LudoServer } from './lib/server.js';

let options;
try {
  options = parseOptions(process.argv.slice(2));
} catch (err) {
  console.error(err.message);
  process.exit(2);
}
if (options.help) {
  console.log(USAGE);
  process.exit(0);
}

let server = null;
try {
  server = new LudoServer(options);
  const { configPort, socketPort } = await server.start();
  const host = options.host.includes(':') ? `[${options.host}]` : options.host;
  const [http, ws] = server.scheme === 'https' ? ['https', 'wss'] : ['http', 'ws'];
  // The sandbox signs for anyone: said in the one start line, never left to be guessed.
  const modes = [server.sandboxOn ? ', sandbox on' : '', options.testControl ? ', test control on' : ''].join('');
  console.log(`ludo-server listening: config ${http}://${host}:${configPort}/ludo/getGameConfig, `
    + `socket ${ws}://${host}:${socketPort}/socket.io/${modes}`);
} catch (err) {
  console.error(`ludo-server: cannot start: ${err.message}`);
  await server?.stop().catch(() => {});
  process.exit(1);
}

let stopping = false;
async function shutdown(signal) {
  if (stopping) return;
  stopping = true;
  console.log(`ludo-server: ${signal}, shutting down`);
  await server.stop();
  process.exit(0);
}
process.on('SIGINT', () => shutdown('SIGINT'));
process.on('SIGTERM', () => shutdown('SIGTERM'));
process.on('SIGHUP', () => {
  try {
    server.reload();
    console.log('ludo-server: configuration reloaded');
  } catch (err) {
    console.error(`ludo-server: reload failed: ${err.message}`);
  }
});
