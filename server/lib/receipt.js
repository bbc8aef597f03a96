// Store receipts of the sandbox store: "<productId>.<purchaseId>.<hex HMAC-SHA256>", the HMAC
// taken with the store's signing key over "<productId>.<purchaseId>".
import { createHmac, timingSafeEqual } from 'node:crypto';

const PART = /^[A-Za-z0-9_-]{1,64}$/;

export function signReceipt(key, productId, purchaseId) {
  const mac = createHmac('sha256', key).update(`${productId}.${purchaseId}`).digest('hex');
  return `${productId}.${purchaseId}.${mac}`;
}

// Returns { productId, purchaseId } for a genuine receipt, otherwise null.
export function verifyReceipt(key, receipt) {
  if (typeof receipt !== 'string' || receipt.length > 256) return null;
  const parts = receipt.split('.');
  if (parts.length !== 3) return null;
  const [productId, purchaseId, mac] = parts;
  if (!PART.test(productId) || !PART.test(purchaseId) || !/^[0-9a-f]{64}$/.test(mac)) return null;
  const want = createHmac('sha256', key).update(`${productId}.${purchaseId}`).digest();
  if (!timingSafeEqual(want, Buffer.from(mac, 'hex'))) return null;
  return { productId, purchaseId };
}
