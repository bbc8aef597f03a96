// Checks the signed texts the game server is handed: store receipts and rewarded-advert tokens.
// Each is "<base64url JSON payload>.<base64url Ed25519 signature of the first part>", signed by
// the store or the advertising network; the server holds only their public keys.
import { verify } from 'node:crypto';

const MAX_TEXT = 2048;
const B64URL = /^[A-Za-z0-9_-]+$/;
const ID = /^[A-Za-z0-9_.-]{1,64}$/;

// The payload of a text signed by `publicKey` with the given "kind", otherwise null.
function openSigned(publicKey, text, kind) {
  if (!publicKey || typeof text !== 'string' || text.length > MAX_TEXT) return null;
  const parts = text.split('.');
  if (parts.length !== 2 || !B64URL.test(parts[0]) || !B64URL.test(parts[1])) return null;
  let ok = false;
  try {
    ok = verify(null, Buffer.from(parts[0]), publicKey, Buffer.from(parts[1], 'base64url'));
  } catch {
    return null;
  }
  if (!ok) return null;
  let payload;
  try {
    payload = JSON.parse(Buffer.from(parts[0], 'base64url').toString('utf8'));
  } catch {
    return null;
  }
  if (!payload || typeof payload !== 'object' || payload.kind !== kind) return null;
  return payload;
}

// { productId, purchaseId, account } of a genuine store receipt, otherwise null.
export function verifyReceipt(publicKey, receipt) {
  const p = openSigned(publicKey, receipt, 'receipt');
  if (!p || typeof p.productId !== 'string' || !ID.test(p.purchaseId ?? '')) return null;
  return { productId: p.productId, purchaseId: p.purchaseId, account: String(p.account ?? '') };
}

// { rewardId, unit, account } of a genuine reward token, otherwise null.
export function verifyRewardToken(publicKey, token) {
  const p = openSigned(publicKey, token, 'reward');
  if (!p || typeof p.unit !== 'string' || !ID.test(p.rewardId ?? '')) return null;
  return { rewardId: p.rewardId, unit: p.unit, account: String(p.account ?? '') };
}
