// Bounded work per connection: a token bucket of requests per connection (a client past it is
// warned, then disconnected), and a cap on the connections of one address.
//
// limits (settings.limits): requestsPerSecond (0: no limit), requestBurst, connectionsPerAddress
// (0: no cap). The largest message is socket.io's maxHttpBufferSize (server.js).

// Requests a connection may send: `burst` at once, refilled at `rate` a second. A connection
// that runs dry is warned once; one that sends another burst's worth before its bucket has
// filled up again is disconnected.
export class RequestBucket {
  constructor({ requestsPerSecond, requestBurst }, nowMs) {
    this.rate = requestsPerSecond;
    this.burst = Math.max(1, requestBurst);
    this.tokens = this.burst;
    this.at = nowMs;
    this.dropped = 0; // requests dropped since the bucket was last full
  }

  // 'ok', 'warn' (the first request dropped), 'drop' or 'disconnect'.
  take(nowMs) {
    this.tokens = Math.min(this.burst, this.tokens + ((nowMs - this.at) / 1000) * this.rate);
    this.at = nowMs;
    if (this.tokens >= this.burst) this.dropped = 0;
    if (this.tokens >= 1) {
      this.tokens -= 1;
      return 'ok';
    }
    this.dropped += 1;
    if (this.dropped === 1) return 'warn';
    return this.dropped > this.burst ? 'disconnect' : 'drop';
  }
}

// The connections of each remote address; `admit` is asked at the handshake, `opened` and
// `closed` count the connections made.
export class AddressCap {
  constructor(cap) {
    this.cap = cap; // () => the cap now (0: none)
    this.counts = new Map();
  }

  admit(address) {
    const cap = this.cap();
    return !(cap > 0) || (this.counts.get(address) ?? 0) < cap;
  }

  // False when the connection goes over the cap (handshakes that were admitted side by side).
  opened(address) {
    const n = (this.counts.get(address) ?? 0) + 1;
    this.counts.set(address, n);
    const cap = this.cap();
    return !(cap > 0) || n <= cap;
  }

  closed(address) {
    const n = (this.counts.get(address) ?? 0) - 1;
    if (n > 0) this.counts.set(address, n);
    else this.counts.delete(address);
  }
}
