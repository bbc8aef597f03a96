// Loads the operator's configuration file over the built-in defaults and keeps the live settings.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export const DEFAULT_CONFIG_PATH = fileURLToPath(new URL('../config/default.json', import.meta.url));
// The game's pace in seconds, shared with the client: its token animations and its local table
// host are timed by the same file.
export const PACE_PATH = fileURLToPath(new URL('../../rules/pace.json', import.meta.url));

// The default waits of the game, in milliseconds, from the pace (server/README.md, "Pacing").
export function paceDefaults(pace = readJson(PACE_PATH)) {
  const ms = (key) => {
    if (typeof pace[key] !== 'number' || !(pace[key] >= 0)) throw new Error(`config: pace "${key}" is not a duration`);
    return Math.round(pace[key] * 1000);
  };
  return {
    moveStepMs: ms('hop'),
    moveSettleMs: ms('moveSettle'),
    captureDelayMs: ms('captureSettle'),
    captureStepMs: ms('walkBackCell'),
    homeDelayMs: ms('homeBurst'),
    botDelayMs: ms('computerPause'),
    passDelayMs: ms('pass'),
    loadDelayMs: ms('load'),
    startDelayMs: ms('start'),
  };
}

// The keys of the configuration reply, in the order the client reads them.
export const GAME_CONFIG_KEYS = [
  'PONG_TIMER', 'PING_INTERVAL', 'PRIVACY_POLICY', 'TERMS_AND_CONDITION', 'SUPPORT_MAIL',
  'MAINTENANCE_MODE', 'SHOWBANNER', 'SHOW_PLAYWITHFRD', 'PLAYSTORE_APK_LINK', 'IN_APP_BUNDDLE_NAME',
  'BUNDDLE_UPDATE', 'BUNDDLE_NAME', 'IFDNV', 'IV', 'FORCEUPDATE_IOS', 'PLAYSTORE_AFDNV', 'PLAYSTORE_AV',
  'PLAYSTORE_FORCEUPDATE_AND', 'PLAYSTORE_INAPPUPDATE', 'PLAYSTORE_VERSION_FROM',
  'PLAYSTORE_WEB_REDIRECTLINK', 'PLAYSTORE_STORE_REDIRECT', 'PLAYSTORE_APPMIGRATION_INAPPUPDATE',
  'PLAYSTORE_APPMIGRATION_APPDOWNLOADLINK', 'PLAYSTORE_APPMIGRATION_VERSIONFROM',
  'PLAYSTORE_APPMIGRATION_WEBREDIRECTLINK', 'PLAYSTORE_APPMIGRATION_STOREREDIRECTLINK',
];

function isPlainObject(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

// Objects merge key by key; arrays and scalars replace.
export function mergeDeep(base, over) {
  if (!isPlainObject(base) || !isPlainObject(over)) return structuredClone(over);
  const out = structuredClone(base);
  for (const [k, v] of Object.entries(over)) {
    if (k === '__proto__' || k === 'constructor' || k === 'prototype') continue;
    out[k] = Object.hasOwn(out, k) ? mergeDeep(out[k], v) : structuredClone(v);
  }
  return out;
}

function readJson(path) {
  try {
    return JSON.parse(readFileSync(path, 'utf8'));
  } catch (err) {
    throw new Error(`config: cannot read ${path}: ${err.message}`);
  }
}

// Settings = defaults (the pace's waits under config/default.json), then the operator's file (if
// another one is named), then code overrides.
export function loadSettings({ configPath, overrides, env = process.env } = {}) {
  let settings = mergeDeep({ game: paceDefaults() }, readJson(DEFAULT_CONFIG_PATH));
  if (configPath && configPath !== DEFAULT_CONFIG_PATH) settings = mergeDeep(settings, readJson(configPath));
  if (overrides) settings = mergeDeep(settings, overrides);
  for (const key of GAME_CONFIG_KEYS) {
    if (!(key in settings.gameConfig)) throw new Error(`config: gameConfig lacks "${key}"`);
  }
  return settings;
}

export function gameConfigReply(settings) {
  const reply = {};
  for (const key of GAME_CONFIG_KEYS) reply[key] = settings.gameConfig[key];
  return reply;
}

export function remoteConfigReply(settings) {
  return {
    ad_config: JSON.stringify(settings.remoteConfig.ad_config),
    shop_coin_config: JSON.stringify(settings.remoteConfig.shop_coin_config),
  };
}

export function maintenanceOn(settings) {
  const v = settings.gameConfig.MAINTENANCE_MODE;
  return v === true || String(v).toLowerCase() === 'true';
}

// The coin offers of the buy-coins popup: entry 0 pays for adverts, entry 1 for the store product.
export function coinOffers(settings) {
  const [ads, iap] = settings.remoteConfig.shop_coin_config;
  return {
    adsCoins: parseInt(ads.coins, 10),
    adsRequired: Math.max(1, parseInt(ads.price, 10) || 1),
    iapCoins: parseInt(iap.coins, 10),
    iapProduct: String(iap.price),
  };
}
