// Signed texts of the sandbox services: "<base64url JSON payload>.<base64url Ed25519 signature of
// the first part>". The game server reads them with lib/receipt.js and the public key only.
import { sign } from 'node:crypto';

export function signPayload(privateKey, payload) {
  const body = Buffer.from(JSON.stringify(payload)).toString('base64url');
  const signature = sign(null, Buffer.from(body), privateKey).toString('base64url');
  return `${body}.${signature}`;
}
