// Sandbox identity provider: the desktop stand-in of the Google sign-in asks it for an ID token,
// and it signs one the way Google does (a JSON Web Token with the account's id and e-mail, an
// audience, the nonce of the sign-in that asked, the time it was made and an expiry). Its private
// key is made at start (or kept beside the other sandbox keys) and never leaves the server's
// sandbox; the game code checks the tokens with the public key only (lib/identity.js).
import { createHash, generateKeyPairSync } from 'node:crypto';
import { SignJWT, exportJWK } from 'jose';
import { sendJson } from '../http-routes.js';
import { readForm } from './form.js';

export const SANDBOX_ISSUER = 'https://identity.sandbox.invalid';

const MAIL = /^[^\s@]{1,64}@[^\s@]{1,189}$/;
const NONCE = /^[A-Za-z0-9_-]{1,128}$/;

// The account's id: like Google's "sub", the same digits for the same account on every run.
export function sandboxGoogleId(email) {
  const digest = createHash('sha256').update(`sandbox-google:${email.toLowerCase()}`).digest();
  return (10n ** 20n + (digest.readBigUInt64BE(0) % (9n * 10n ** 20n))).toString();
}

export class SandboxIdentityProvider {
  #privateKey;

  // keys: a kept Ed25519 pair (processes sharing one game world sign with the same key);
  // without it a pair is made for this run.
  constructor({ lifetimeS = 3600, issuer = SANDBOX_ISSUER, keys = null } = {}) {
    const { privateKey, publicKey } = keys ?? generateKeyPairSync('ed25519');
    this.#privateKey = privateKey;
    this.publicKey = publicKey;
    // Named by the key itself: processes signing with one key publish one key id.
    this.kid = createHash('sha256').update(publicKey.export({ type: 'spki', format: 'der' })).digest('hex').slice(0, 16);
    this.lifetimeS = lifetimeS;
    this.issuer = issuer;
  }

  // The public key as a JSON Web Key Set, as Google publishes its keys.
  async jwks() {
    const jwk = await exportJWK(this.publicKey);
    return { keys: [{ ...jwk, kid: this.kid, alg: 'EdDSA', use: 'sig' }] };
  }

  // An ID token for the account, addressed to `audience` (the app's OAuth client id), for the
  // sign-in that asked with `nonce` (none: a token no game server takes).
  async issue({ email, name = '', audience, nonce = '', nowS = Math.floor(Date.now() / 1000), lifetimeS = this.lifetimeS }) {
    return new SignJWT({ email, email_verified: true, name, ...(nonce ? { nonce } : {}) })
      .setProtectedHeader({ alg: 'EdDSA', kid: this.kid, typ: 'JWT' })
      .setIssuer(this.issuer)
      .setSubject(sandboxGoogleId(email))
      .setAudience(audience)
      .setIssuedAt(nowS)
      .setExpirationTime(nowS + lifetimeS)
      .sign(this.#privateKey);
  }
}

// POST /sandbox/google/token (form "account", "aud", "nonce"): the sign-in result of the stand-in,
// {"idToken", "gid", "ue", "name", "image"}. GET /sandbox/google/certs: the public keys.
export function identityRoutes(provider) {
  return async (req, res, url) => {
    if (url.pathname === '/sandbox/google/certs' && req.method === 'GET') {
      sendJson(res, 200, await provider.jwks());
      return true;
    }
    if (url.pathname !== '/sandbox/google/token' || req.method !== 'POST') return false;
    let form;
    try {
      form = await readForm(req);
    } catch {
      sendJson(res, 413, { error: 'body too large' });
      return true;
    }
    const email = String(form.account ?? '').trim();
    const audience = String(form.aud ?? '');
    const nonce = String(form.nonce ?? '');
    if (!MAIL.test(email) || audience === '' || audience.length > 256 || (nonce !== '' && !NONCE.test(nonce))) {
      sendJson(res, 400, { error: 'needs "account" (an e-mail address) and "aud", and a "nonce" of letters, digits, "-" and "_"' });
      return true;
    }
    const name = email.slice(0, email.indexOf('@')).slice(0, 32);
    const idToken = await provider.issue({ email, name, audience, nonce });
    sendJson(res, 200, { idToken, gid: sandboxGoogleId(email), ue: email, name, image: '' });
    return true;
  };
}
