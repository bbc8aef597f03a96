// The power shop and the coin credits. Amounts always come from the server's configuration:
// "ads" credits need signed reward tokens of the advertising network and are limited per hour,
// "iap" credits need a receipt signed by the store; both are checked with public keys only.
import { BadRequest, oneOf, str } from './fields.js';
import { coinOffers } from './config.js';
import { POWER_KEYS } from './store.js';
import { verifyReceipt, verifyRewardToken } from './receipt.js';
import { settle } from './settle.js';

const HOUR_MS = 3600 * 1000;

export function shopHandlers(hub) {
  const { store } = hub;

  function sendPowers(socket, user) {
    hub.emit(socket, 'POWERSTABLE', { ...user.powers });
  }

  // Credits the adverts may pay per hour: one per `adsRequired` adverts of the hourly allowance.
  function adsCreditsPerHour() {
    const { adsRequired } = coinOffers(hub.settings);
    return Math.max(1, Math.floor(hub.settings.shop.rewardedAdsPerHour / adsRequired));
  }

  return {
    INAPPPOWERLIST({ socket }) {
      hub.emit(socket, 'INAPPPOWERLIST', hub.settings.shop.packs);
    },

    PURCHASEPOWER({ socket, user }, data) {
      const packId = str(data, 'packid');
      const pack = hub.settings.shop.packs.find((p) => p._id === packId);
      if (!pack) throw new BadRequest('"packid" names no pack');
      return settle(store.buyPack(user.id, pack), (after) => {
        if (!after) {
          hub.emit(socket, 'ERROR', { msg: 'Not enough coins for this pack.' });
          return null;
        }
        hub.emit(socket, 'UC', { coins: after.coins });
        sendPowers(socket, after);
        hub.userTable.get(user.id)?.noteBought(user.id, Object.fromEntries(POWER_KEYS.map((k) => [k, pack[k] | 0])));
        return null;
      });
    },

    // Credits coins and answers "COINSUPDATE" with the outcome (see README): "credited" with the
    // new balance, or "refused" with a reason the client acts on. A store purchase pays once,
    // however often it is sent; each reward token pays once.
    COINSUPDATE({ socket, user }, data) {
      const type = oneOf(str(data, 'type'), ['ads', 'iap'], 'type');
      return type === 'iap' ? creditPurchase(socket, user, data) : creditAdverts(socket, user, data);
    },
  };

  function answer(socket, fields) {
    hub.emit(socket, 'COINSUPDATE', fields);
  }

  function creditPurchase(socket, user, data) {
    const offers = coinOffers(hub.settings);
    const sentId = typeof data.purchaseId === 'string' && data.purchaseId.length <= 64 ? data.purchaseId : '';
    const refuse = (reason, msg, purchaseId = sentId) => {
      answer(socket, { type: 'iap', status: 'refused', purchaseId, reason, msg });
      return `store receipt refused: ${reason}`;
    };
    const receipt = verifyReceipt(hub.trust.store, data.receipt);
    if (!receipt) return refuse('forged', 'This purchase could not be verified with the store.');
    if (receipt.productId !== offers.iapProduct) {
      return refuse('product', 'This purchase is for another product.', receipt.purchaseId);
    }
    // A receipt names the account it is for; one that names none is nobody's.
    if (receipt.account !== user.id) {
      return refuse('account', 'This purchase belongs to another account.', receipt.purchaseId);
    }
    return settle(store.creditPurchase(user.id, offers.iapCoins, receipt.purchaseId), (paid) => {
      if (!paid) return refuse('used', 'This purchase has already been credited.', receipt.purchaseId);
      if (paid.fresh) hub.emit(socket, 'UC', { coins: paid.coins });
      answer(socket, { type: 'iap', status: 'credited', purchaseId: receipt.purchaseId, coins: paid.coins });
      return null;
    });
  }

  function creditAdverts(socket, user, data) {
    const offers = coinOffers(hub.settings);
    const tokens = Array.isArray(data.tokens) ? data.tokens : [];
    const refuse = (reason, msg, bad = []) => {
      answer(socket, { type: 'ads', status: 'refused', reason, msg, bad });
      return `advert credit refused: ${reason}`;
    };
    if (tokens.length !== offers.adsRequired) {
      return refuse('tokens', `Watch ${offers.adsRequired} adverts to the end for this reward.`);
    }
    const units = new Set(Object.values(hub.settings.remoteConfig.ad_config.rvIds ?? {}));
    const rewards = tokens.map((t) => verifyRewardToken(hub.trust.ads, t));
    const bad = rewards.flatMap((r, i) => (!r || r.account !== user.id || !units.has(r.unit) ? [i] : []));
    const ids = rewards.map((r) => r?.rewardId);
    bad.push(...ids.flatMap((id, i) => (id && ids.indexOf(id) !== i ? [i] : [])));
    if (bad.length) return refuse('tokens', 'These adverts could not be verified.', [...new Set(bad)].sort((a, b) => a - b));
    const used = store.countCredits(user.id, 'ads', Date.now() - HOUR_MS);
    if (used >= adsCreditsPerHour()) {
      return refuse('allowance', 'You have had this hour\'s advert rewards. Your adverts are kept for later.');
    }
    return settle(store.creditRewards(user.id, offers.adsCoins, ids), (paid) => {
      if (paid.used) {
        return refuse('used', 'These adverts have already been rewarded.', paid.used.map((id) => ids.indexOf(id)));
      }
      hub.emit(socket, 'UC', { coins: paid.coins });
      answer(socket, { type: 'ads', status: 'credited', coins: paid.coins });
      return null;
    });
  }
}
