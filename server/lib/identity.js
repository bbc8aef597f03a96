// Checks Google ID tokens ("oft" of a Google sign-in): signature, issuer, audience, expiry, age,
// the nonce of the sign-in that asked for the token, and that the token was never used before,
// with public keys only. The keys are Google's published key set in production (`jwksUrl`), or
// the sandbox identity provider's public key on a server that runs it.
import { createHash, randomBytes, timingSafeEqual } from 'node:crypto';
import { createRemoteJWKSet, jwtVerify } from 'jose';
import { SANDBOX_ISSUER } from './sandbox/identity-provider.js';

const GOOGLE_ISSUERS = ['accounts.google.com', 'https://accounts.google.com'];
const CLOCK_TOLERANCE_S = 30;

export class IdentityRefused extends Error {}

// A new sign-in nonce: the client has the identity token made for it ("nonce" claim).
export function newSignInNonce() {
  return randomBytes(24).toString('base64url');
}

// Identity tokens already used, remembered until they expire (one process).
export class UsedTokensInMemory {
  constructor() {
    this.until = new Map(); // key -> expiry (ms)
    this.pruneAt = 1024; // the size at which expired keys are dropped next
  }

  // True the first time a key is claimed before its expiry.
  async claim(key, untilMs) {
    const now = Date.now();
    if (this.until.size >= this.pruneAt) {
      for (const [k, t] of this.until) if (t <= now) this.until.delete(k);
      this.pruneAt = Math.max(1024, 2 * this.until.size);
    }
    if ((this.until.get(key) ?? 0) > now) return false;
    this.until.set(key, untilMs);
    return true;
  }
}

function sameText(a, b) {
  const x = Buffer.from(String(a));
  const y = Buffer.from(String(b));
  return x.length === y.length && timingSafeEqual(x, y);
}

export class IdentityVerifier {
  // config: settings.identity; sandboxKey: the sandbox provider's public key, when it runs;
  // used: where used tokens are remembered (UsedTokensInMemory, or Redis for several processes).
  constructor(config, { sandboxKey = null, used = new UsedTokensInMemory() } = {}) {
    this.audience = config.audience;
    this.maxAgeS = config.maxAgeS ?? 300;
    this.used = used;
    if (config.jwksUrl) {
      this.keys = createRemoteJWKSet(new URL(config.jwksUrl));
      this.issuers = config.issuers?.length ? config.issuers : GOOGLE_ISSUERS;
    } else {
      this.keys = sandboxKey;
      this.issuers = config.issuers?.length ? config.issuers : [SANDBOX_ISSUER];
    }
  }

  // The Google account the token proves: { gid, email, name }; IdentityRefused when it proves none.
  // `nonce`: the one this connection was given for its sign-in (null: it asked for none).
  async verify(token, { nonce = null } = {}) {
    if (!this.keys) throw new IdentityRefused('no identity keys configured');
    let payload;
    try {
      ({ payload } = await jwtVerify(token, this.keys, {
        issuer: this.issuers,
        audience: this.audience,
        algorithms: ['RS256', 'EdDSA'],
        requiredClaims: ['sub', 'exp', 'iat'],
        maxTokenAge: this.maxAgeS,
        clockTolerance: CLOCK_TOLERANCE_S,
      }));
    } catch (err) {
      const detail = err.claim ? `${err.code} (${err.claim})` : err.code || err.message;
      throw new IdentityRefused(detail);
    }
    if (typeof payload.sub !== 'string' || payload.sub === '' || payload.sub.length > 255) {
      throw new IdentityRefused('token names no account');
    }
    // A token proves one sign-in: the first time it is shown it is used up, whatever follows.
    const key = createHash('sha256').update(JSON.stringify([payload.iss, payload.sub, payload.aud,
      payload.iat, payload.nonce ?? '', payload.jti ?? ''])).digest('hex');
    const untilMs = (payload.exp + CLOCK_TOLERANCE_S) * 1000;
    if (!(await this.used.claim(key, untilMs))) throw new IdentityRefused('the token was used before');
    // A token made for another sign-in (or for none) is not this sign-in's proof.
    if (!nonce) throw new IdentityRefused('no sign-in nonce was asked for on this connection');
    if (typeof payload.nonce !== 'string' || !sameText(payload.nonce, nonce)) {
      throw new IdentityRefused('the token was made for another sign-in (nonce)');
    }
    const text = (v, max) => (typeof v === 'string' ? v.slice(0, max) : '');
    return { gid: payload.sub, email: text(payload.email, 254), name: text(payload.name, 32).trim() };
  }
}
