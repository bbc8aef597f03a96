// The sandbox app store's purchase service. A real store completes a purchase on its own servers
// and hands the app a receipt signed with the store's key; this one does the same on the reference
// server's configuration port: POST /sandbox/store/purchase with "productId" and "account" (the
// buyer's user id, like a store's obfuscated account id) answers
// {"productId", "purchaseId", "receipt"}. Only the public key leaves this file.
import { randomBytes } from 'node:crypto';
import { signPayload } from './sign.js';
import { readForm } from './form.js';

const ID = /^[A-Za-z0-9_.-]{1,64}$/;
const ACCOUNT = /^[A-Za-z0-9_-]{0,64}$/;

export class SandboxStore {
  constructor({ keys, products, log }) {
    this.keys = keys;
    this.products = products; // () => product ids the store sells
    this.log = log;
  }

  get publicKey() {
    return this.keys.publicKey;
  }

  purchase(productId, account) {
    const purchaseId = `SBX-${randomBytes(12).toString('hex')}`;
    const receipt = signPayload(this.keys.privateKey, {
      kind: 'receipt', productId, purchaseId, account, purchaseTime: Date.now(),
    });
    return { productId, purchaseId, receipt };
  }

  // Handles the store's routes; false for any other path.
  async route(req, res, url, sendJson) {
    if (url.pathname !== '/sandbox/store/purchase') return false;
    if (req.method !== 'POST') return sendJson(res, 405, { error: 'POST only' }), true;
    const form = await readForm(req);
    const productId = String(form.productId ?? '');
    const account = String(form.account ?? '');
    if (!ID.test(productId) || !this.products().includes(productId)) {
      return sendJson(res, 404, { error: 'the store does not sell this product' }), true;
    }
    if (!ACCOUNT.test(account)) return sendJson(res, 400, { error: 'bad account' }), true;
    const done = this.purchase(productId, account);
    this.log.info(`sandbox store: sold ${productId} as ${done.purchaseId}`);
    sendJson(res, 200, done);
    return true;
  }
}
