// A hostile game server for bench/runtime/flood.py: the configuration endpoint of the reference
// server, and a Socket.IO endpoint that answers the first sign-in of a run with a storm of
// messages and only then with a sound sign-in reply; every later sign-in is answered at once.
// Prints one JSON line per step: {"listening", "config", "socket"}, {"storm": "start"|"end", "at"},
// {"reply", "at", "connection"}; "at" is Date.now().
//
//   node bench/runtime/flood_server.mjs [--messages 100000] [--size 1000]
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { gameConfigReply, loadSettings } from '../../server/lib/config.js';

const require = createRequire(new URL('../../server/package.json', import.meta.url));
const { Server } = require('socket.io');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? Number(args[i + 1]) : fallback;
};
const messages = option('--messages', 100000);
const size = option('--size', 1000);
const say = (o) => process.stdout.write(`${JSON.stringify(o)}\n`);

const settings = loadSettings({ overrides: {} });
const config = createServer((req, res) => {
  if (!req.url.startsWith('/ludo/getGameConfig')) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(gameConfigReply(settings)));
});
const socketHttp = createServer();
const io = new Server(socketHttp, { transports: ['websocket'], maxHttpBufferSize: 1e6 });

const user = { tbid: '', _id: 'f100d0000000000000000001', ult: 'guest', un: 'Flood', pp: '', coins: 1000, gameType: '' };
let stormed = false;
let connections = 0;

// The storm: pre-framed Socket.IO event packets written straight to the socket in large chunks,
// so that the server never limits how fast they arrive.
function storm(socket) {
  const junk = 'x'.repeat(size);
  const frame = (text) => {
    const body = Buffer.from(text);
    const head = body.length < 126 ? Buffer.from([0x81, body.length])
      : Buffer.from([0x81, 126, body.length >> 8, body.length & 0xff]);
    return Buffer.concat([head, body]);
  };
  const one = frame(`42${JSON.stringify(['res', { en: 'XQ', data: { junk } }])}`);
  const perChunk = Math.max(1, Math.floor((256 * 1024) / one.length));
  const chunk = Buffer.concat(new Array(perChunk).fill(one));
  const net = socket.conn.transport.socket._socket;
  let left = messages;
  let ended = false;
  // The storm ends when all is written, or when the client lets the connection go first.
  const end = () => {
    if (ended) return;
    ended = true;
    say({ storm: 'end', at: Date.now(), sent: messages - left });
    if (!net.destroyed) {
      socket.emit('res', { en: 'SP', data: user });
      say({ reply: true, at: Date.now(), connection: connections, afterStorm: true });
    }
  };
  net.once('close', end);
  say({ storm: 'start', at: Date.now() });
  const pump = () => {
    while (left > 0 && !net.destroyed) {
      const n = Math.min(left, perChunk);
      left -= n;
      if (!net.write(n === perChunk ? chunk : chunk.subarray(0, n * one.length))) return net.once('drain', pump);
    }
    end();
  };
  pump();
}

io.on('connection', (socket) => {
  const n = ++connections;
  socket.on('req', (text) => {
    let msg;
    try {
      msg = JSON.parse(text);
    } catch {
      return;
    }
    if (msg.en !== 'SP') return;
    if (!stormed) {
      stormed = true;
      storm(socket);
      return;
    }
    socket.emit('res', { en: 'SP', data: user });
    say({ reply: true, at: Date.now(), connection: n });
  });
});

let ports = 0;
const listening = () => {
  if (++ports < 2) return;
  say({ listening: true, config: config.address().port, socket: socketHttp.address().port });
};
config.listen(0, '127.0.0.1', listening);
socketHttp.listen(0, '127.0.0.1', listening);
