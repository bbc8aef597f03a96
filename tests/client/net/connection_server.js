// Socket.IO 4.8 game-server stand-in for the connection tests, on the address of its first
// argument (default 127.0.0.1). Prints "listening PORT", then one line per event: "connect",
// "disconnect", "req <text>" (the first argument, as JSON). Reads commands on stdin, one per line:
//   res <json>     emit "res" with that object to every socket
//   drop           close every transport (the client reconnects by itself)
//   drop-next N    also drop the next N connections as soon as they connect
//   kick           disconnect every socket from the server side (the client's manager closes)
'use strict';
const path = require('path');
const http = require('http');
const readline = require('readline');
const { Server } = require(path.join(__dirname, '..', '..', 'sio', 'node', 'node_modules', 'socket.io'));

const httpServer = http.createServer();
const io = new Server(httpServer, { transports: ['websocket'] });
let dropNext = 0;

io.on('connection', (socket) => {
  console.log('connect');
  socket.on('req', (text) => console.log('req ' + JSON.stringify(text)));
  socket.on('disconnect', () => console.log('disconnect'));
  if (dropNext > 0) {
    dropNext -= 1;
    setTimeout(() => socket.conn.close(), 50);
  }
});

readline.createInterface({ input: process.stdin }).on('line', (line) => {
  const [cmd, ...rest] = line.split(' ');
  const arg = rest.join(' ');
  if (cmd === 'res') io.emit('res', JSON.parse(arg));
  else if (cmd === 'drop') for (const s of io.of('/').sockets.values()) s.conn.close();
  else if (cmd === 'drop-next') dropNext = Number(arg);
  else if (cmd === 'kick') io.disconnectSockets(true);
});
process.stdin.on('end', () => process.exit(0));

httpServer.listen(0, process.argv[2] || '127.0.0.1', () => console.log('listening ' + httpServer.address().port));
