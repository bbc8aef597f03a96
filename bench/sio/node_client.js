// The reference JavaScript client doing the benchmark's work, for comparison in the same run.
// Usage: node node_client.js MODULES_DIR URL rtt COUNT TEXT
//        node node_client.js MODULES_DIR URL flood COUNT PAYLOAD_JSON
// Prints one JSON line with the result.
'use strict';
const path = require('path');
const [modules, url, mode, countText, arg] = process.argv.slice(2);
const { io } = require(path.join(modules, 'socket.io-client'));
const count = Number(countText);

const socket = io(url, { transports: ['websocket'] });
socket.on('connect_error', (e) => { console.error('connect_error', e.message); process.exit(1); });

function finish(result) {
  process.stdout.write(JSON.stringify(result) + '\n');
  socket.close();
  process.exit(0);
}

socket.once('connect', () => {
  if (mode === 'rtt') {
    const warmup = Math.min(1000, count);
    const samples = [];
    let sent = 0;
    let start = 0n;
    const next = () => {
      start = process.hrtime.bigint();
      socket.emit('echo', arg);
    };
    socket.on('echo', () => {
      const ns = Number(process.hrtime.bigint() - start);
      if (sent >= warmup) samples.push(ns / 1000);
      if (++sent === warmup + count) {
        samples.sort((a, b) => a - b);
        return finish({ median_us: samples[samples.length >> 1],
                        p99_us: samples[Math.floor(samples.length * 0.99)] });
      }
      next();
    });
    next();
  } else {
    const payload = JSON.parse(arg);
    let received = 0;
    let start = 0n;
    socket.on('flood', () => { ++received; });
    socket.on('flood-end', () => {
      const seconds = Number(process.hrtime.bigint() - start) / 1e9;
      if (received !== count) { console.error(`received ${received} of ${count}`); process.exit(1); }
      finish({ messages_per_s: count / seconds, seconds });
    });
    start = process.hrtime.bigint();
    socket.emit('flood', count, payload);
  }
});
