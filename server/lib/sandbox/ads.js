// The sandbox advertising network's reward service. A real network verifies on its side that a
// rewarded advert ran to its end and signs a reward callback with its key; this one signs a reward
// token for the client's sandbox advert when its countdown has run out: POST /sandbox/ads/reward
// with "unit" (the advert unit) and "account" (the viewer's user id, like the network's
// server-side verification user id) answers {"token"}. Each token carries a fresh reward id, which
// the game server pays once.
import { randomBytes } from 'node:crypto';
import { signPayload } from './sign.js';
import { readForm } from './form.js';

const UNIT = /^[A-Za-z0-9_.:-]{1,128}$/;
const ACCOUNT = /^[A-Za-z0-9_-]{1,64}$/;

export class SandboxAdNetwork {
  constructor({ keys, log }) {
    this.keys = keys;
    this.log = log;
  }

  get publicKey() {
    return this.keys.publicKey;
  }

  reward(unit, account) {
    const rewardId = `RWD-${randomBytes(12).toString('hex')}`;
    return signPayload(this.keys.privateKey, { kind: 'reward', unit, account, rewardId, at: Date.now() });
  }

  async route(req, res, url, sendJson) {
    if (url.pathname !== '/sandbox/ads/reward') return false;
    if (req.method !== 'POST') return sendJson(res, 405, { error: 'POST only' }), true;
    const form = await readForm(req);
    const unit = String(form.unit ?? '');
    const account = String(form.account ?? '');
    if (!UNIT.test(unit) || !ACCOUNT.test(account)) return sendJson(res, 400, { error: 'bad unit or account' }), true;
    sendJson(res, 200, { token: this.reward(unit, account) });
    return true;
  }
}
