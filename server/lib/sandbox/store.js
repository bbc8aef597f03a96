// The sandbox app store's purchase service. A real store completes a purchase on its own servers
// and hands the app a receipt signed with the store's key; this one does the same on the reference
// server's configuration port. Like a real store it remembers every purchase the app has not
// finished (consumed) yet and hands those over again when asked, so a purchase whose answer never
// reached the phone is not lost. Only the public key leaves this file.
//
//   POST /sandbox/store/purchase  productId, account         -> {"productId", "purchaseId", "receipt"}
//   POST /sandbox/store/purchases account, at                -> {"purchases": [the unfinished ones]}
//   POST /sandbox/store/finish    account, at, purchaseId    -> {"ok": true}
//
// "account" is the buyer's user id, like a store's obfuscated account id; every receipt names
// one. The unfinished purchases of an account are its own: listing or finishing them takes the
// account's token ("at"), as a real store hands them only to the signed-in buyer.
import { randomBytes } from 'node:crypto';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { signPayload } from './sign.js';
import { readForm } from './form.js';

const ID = /^[A-Za-z0-9_.-]{1,64}$/;
const ACCOUNT = /^[A-Za-z0-9_-]{1,64}$/;

export class SandboxStore {
  // dir: where the unfinished purchases are kept across restarts (none: in memory only);
  // proveAccount(account, token): whether the token is the account's own (may answer later).
  constructor({ keys, products, proveAccount, log, dir = null }) {
    this.keys = keys;
    this.products = products; // () => product ids the store sells
    this.proveAccount = proveAccount;
    this.log = log;
    this.file = dir ? join(dir, 'store-unfinished.json') : null;
    this.unfinished = this.load();
  }

  get publicKey() {
    return this.keys.publicKey;
  }

  load() {
    if (!this.file || !existsSync(this.file)) return [];
    try {
      const list = JSON.parse(readFileSync(this.file, 'utf8'));
      return Array.isArray(list) ? list : [];
    } catch (err) {
      this.log.error(`sandbox store: ${this.file} unreadable, starting empty: ${err.message}`);
      return [];
    }
  }

  save() {
    if (this.file) writeFileSync(this.file, JSON.stringify(this.unfinished), { mode: 0o600 });
  }

  purchase(productId, account) {
    const purchaseId = `SBX-${randomBytes(12).toString('hex')}`;
    const receipt = signPayload(this.keys.privateKey, {
      kind: 'receipt', productId, purchaseId, account, purchaseTime: Date.now(),
    });
    const done = { productId, purchaseId, receipt };
    this.unfinished.push({ account, ...done });
    this.save();
    return done;
  }

  unfinishedOf(account) {
    return this.unfinished.filter((p) => p.account === account)
      .map(({ productId, purchaseId, receipt }) => ({ productId, purchaseId, receipt }));
  }

  finish(account, purchaseId) {
    const before = this.unfinished.length;
    this.unfinished = this.unfinished.filter((p) => !(p.account === account && p.purchaseId === purchaseId));
    if (this.unfinished.length !== before) this.save();
  }

  // Handles the store's routes; false for any other path.
  async route(req, res, url, sendJson) {
    const routes = ['/sandbox/store/purchase', '/sandbox/store/purchases', '/sandbox/store/finish'];
    if (!routes.includes(url.pathname)) return false;
    if (req.method !== 'POST') return sendJson(res, 405, { error: 'POST only' }), true;
    const form = await readForm(req);
    const account = String(form.account ?? '');
    if (!ACCOUNT.test(account)) return sendJson(res, 400, { error: 'needs the buyer\'s "account"' }), true;
    if (url.pathname !== '/sandbox/store/purchase') {
      const token = typeof form.at === 'string' ? form.at : '';
      if (!token || !(await this.proveAccount(account, token))) {
        this.log.warn(`sandbox store: ${url.pathname} refused for ${account}: account token missing or wrong`);
        return sendJson(res, 403, { error: 'the purchases of an account are shown to its owner only' }), true;
      }
    }
    if (url.pathname === '/sandbox/store/purchases') {
      return sendJson(res, 200, { purchases: this.unfinishedOf(account) }), true;
    }
    if (url.pathname === '/sandbox/store/finish') {
      this.finish(account, String(form.purchaseId ?? ''));
      return sendJson(res, 200, { ok: true }), true;
    }
    const productId = String(form.productId ?? '');
    if (!ID.test(productId) || !this.products().includes(productId)) {
      return sendJson(res, 404, { error: 'the store does not sell this product' }), true;
    }
    const done = this.purchase(productId, account);
    this.log.info(`sandbox store: sold ${productId} as ${done.purchaseId}`);
    sendJson(res, 200, done);
    return true;
  }
}
