// Checks Google ID tokens ("oft" of a Google sign-in): signature, issuer, audience and expiry,
// with public keys only. The keys are Google's published key set in production (`jwksUrl`), or
// the sandbox identity provider's public key on a server that runs it.
import { createRemoteJWKSet, jwtVerify } from 'jose';
import { SANDBOX_ISSUER } from './sandbox/identity-provider.js';

const GOOGLE_ISSUERS = ['accounts.google.com', 'https://accounts.google.com'];

export class IdentityRefused extends Error {}

export class IdentityVerifier {
  // config: settings.identity; sandboxKey: the sandbox provider's public key, when it runs.
  constructor(config, { sandboxKey = null } = {}) {
    this.audience = config.audience;
    if (config.jwksUrl) {
      this.keys = createRemoteJWKSet(new URL(config.jwksUrl));
      this.issuers = config.issuers?.length ? config.issuers : GOOGLE_ISSUERS;
    } else {
      this.keys = sandboxKey;
      this.issuers = config.issuers?.length ? config.issuers : [SANDBOX_ISSUER];
    }
  }

  // The Google account the token proves: { gid, email, name }; IdentityRefused when it proves none.
  async verify(token) {
    if (!this.keys) throw new IdentityRefused('no identity keys configured');
    let payload;
    try {
      ({ payload } = await jwtVerify(token, this.keys, {
        issuer: this.issuers,
        audience: this.audience,
        algorithms: ['RS256', 'EdDSA'],
        requiredClaims: ['sub', 'exp'],
        clockTolerance: 30,
      }));
    } catch (err) {
      const detail = err.claim ? `${err.code} (${err.claim})` : err.code || err.message;
      throw new IdentityRefused(detail);
    }
    if (typeof payload.sub !== 'string' || payload.sub === '' || payload.sub.length > 255) {
      throw new IdentityRefused('token names no account');
    }
    const text = (v, max) => (typeof v === 'string' ? v.slice(0, max) : '');
    return { gid: payload.sub, email: text(payload.email, 254), name: text(payload.name, 32).trim() };
  }
}
