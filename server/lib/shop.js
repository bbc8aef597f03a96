// The power shop and the coin credits. Amounts always come from the server's configuration:
// "ads" credits are limited per hour, "iap" credits need a store receipt signed with the
// sandbox store's key, and each receipt pays once.
import { BadRequest, oneOf, str } from './fields.js';
import { coinOffers } from './config.js';
import { verifyReceipt } from './receipt.js';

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
      const after = store.buyPack(user.id, pack);
      if (!after) {
        hub.emit(socket, 'ERROR', { msg: 'Not enough coins for this pack.' });
        return null;
      }
      hub.emit(socket, 'UC', { coins: after.coins });
      sendPowers(socket, after);
      return null;
    },

    COINSUPDATE({ socket, user }, data) {
      const type = oneOf(str(data, 'type'), ['ads', 'iap'], 'type');
      const offers = coinOffers(hub.settings);
      let coins;
      if (type === 'ads') {
        const used = store.countCredits(user.id, 'ads', Date.now() - HOUR_MS);
        if (used >= adsCreditsPerHour()) return 'advert credits used up for this hour';
        coins = store.credit(user.id, 'ads', offers.adsCoins);
      } else {
        const receipt = verifyReceipt(hub.settings.shop.storeKey, data.receipt);
        if (!receipt) return 'store receipt missing or not genuine';
        if (receipt.productId !== offers.iapProduct) return 'receipt is for another product';
        coins = store.credit(user.id, 'iap', offers.iapCoins, receipt.purchaseId);
        if (coins === null) return 'receipt already used';
      }
      hub.emit(socket, 'UC', { coins });
      return null;
    },
  };
}
