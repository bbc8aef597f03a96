// Socket.IO 4.8 server for the sio tests and benchmark. Prints "listening PORT" once it listens.
// Usage: node server.js [--port N] [--ping-interval MS] [--ping-timeout MS] [--tls CERT KEY]
//                       [--tls-max TLSv1.1] (the newest TLS it speaks, older ones allowed too)
'use strict';
const fs = require('fs');
const http = require('http');
const https = require('https');
const { Server } = require('socket.io');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const port = Number(option('--port', 0));
const tlsAt = args.indexOf('--tls');
const tlsMax = option('--tls-max', null);
const oldTls = tlsMax ? { minVersion: 'TLSv1', maxVersion: tlsMax, ciphers: 'DEFAULT@SECLEVEL=0' } : {};
const httpServer = tlsAt >= 0
  ? https.createServer({ cert: fs.readFileSync(args[tlsAt + 1]), key: fs.readFileSync(args[tlsAt + 2]), ...oldTls })
  : http.createServer();

const io = new Server(httpServer, {
  transports: ['websocket'],
  pingInterval: Number(option('--ping-interval', 25000)),
  pingTimeout: Number(option('--ping-timeout', 20000)),
});

// A handshake with ?refuse=1 is turned away the way game servers refuse a sign-in.
io.use((socket, next) => {
  if (socket.handshake.query.refuse) {
    const err = new Error('Not authorized');
    err.data = { code: 401, content: 'refused by the test server' };
    return next(err);
  }
  next();
});

io.on('connection', (socket) => {
  socket.on('echo', (...values) => socket.emit('echo', ...values));
  socket.on('query', () => {
    const { EIO, transport, t, ...rest } = socket.handshake.query;
    socket.emit('query', rest);
  });
  socket.on('disconnect-me', () => socket.disconnect(true));
  // A text frame written straight to the WebSocket, bypassing every encoder.
  socket.on('raw', (text) => socket.conn.transport.socket.send(text));
  socket.on('raw-binary', () => socket.conn.transport.socket.send(Buffer.from([1, 2, 3])));
  socket.on('big', (size) => socket.emit('big', 'x'.repeat(size)));
  // Receive throughput: `count` copies of one event, pre-framed, written in large chunks so that
  // the server is never what limits the receiver.
  socket.on('flood', (count, payload) => floodRaw(socket, count, payload));
});

function wsFrame(text) {
  const body = Buffer.from(text);
  let header;
  if (body.length < 126) {
    header = Buffer.from([0x81, body.length]);
  } else if (body.length < 65536) {
    header = Buffer.alloc(4);
    header[0] = 0x81; header[1] = 126; header.writeUInt16BE(body.length, 2);
  } else {
    header = Buffer.alloc(10);
    header[0] = 0x81; header[1] = 127; header.writeBigUInt64BE(BigInt(body.length), 2);
  }
  return Buffer.concat([header, body]);
}

function floodRaw(socket, count, payload) {
  const frame = wsFrame('42' + JSON.stringify(['flood', payload]));
  const perChunk = Math.max(1, Math.floor((256 * 1024) / frame.length));
  const chunk = Buffer.concat(new Array(perChunk).fill(frame));
  const net = socket.conn.transport.socket._socket;
  let left = count;
  const pump = () => {
    while (left > 0) {
      const n = Math.min(left, perChunk);
      left -= n;
      const ok = net.write(n === perChunk ? chunk : chunk.subarray(0, n * frame.length));
      if (!ok) return net.once('drain', pump);
    }
    socket.emit('flood-end', count);
  };
  pump();
}

httpServer.listen(port, '127.0.0.1', () => {
  process.stdout.write(`listening ${httpServer.address().port}\n`);
});
process.on('SIGTERM', () => process.exit(0));
