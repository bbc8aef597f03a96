// What a server must have before it starts: the sandbox services only on loopback, and without
// them the real store's, advertising network's and identity provider's keys. A server never falls
// back to trusting the sandbox's own keys in silence.
import { createPublicKey } from 'node:crypto';
import { isIP } from 'node:net';

// A peer address seen on a connection (IPv4, IPv6 or IPv4 mapped into IPv6).
export function isLoopbackAddress(address) {
  return typeof address === 'string'
    && (address.startsWith('127.') || address === '::1' || address.startsWith('::ffff:127.'));
}

// A listen address given to --host: an IP literal of loopback, or the name "localhost".
export function isLoopbackHost(host) {
  if (typeof host !== 'string') return false;
  const bare = host.replace(/^\[(.*)\]$/, '$1').toLowerCase();
  if (bare === 'localhost') return true;
  return isIP(bare) !== 0 && isLoopbackAddress(bare);
}

// Which sandbox services run (each signs for anyone who asks).
export function sandboxServices(settings) {
  const services = settings.sandbox?.enabled ? ['store', 'ads'] : [];
  if (settings.identity?.sandbox) services.push('identity');
  return services;
}

function checkPublicKey(problems, name, pem) {
  try {
    const key = createPublicKey(pem);
    if (key.type !== 'public') problems.push(`${name} is not a public key`);
  } catch (err) {
    problems.push(`${name} is not a readable public key (${err.message})`);
  }
}

// Throws an Error naming every problem; `host` is the listen address.
export function checkDeployment(settings, host) {
  const sandbox = sandboxServices(settings);
  if (sandbox.length > 0 && !isLoopbackHost(host)) {
    throw new Error(`the sandbox (--sandbox) signs store receipts, advert rewards and Google sign-ins `
      + `for anyone who asks, so it runs only on a server that listens on loopback, and ${host} is not `
      + 'loopback: listen on --host 127.0.0.1 (or ::1), or configure the real keys and start without '
      + '--sandbox (server/README.md, "Deployment")');
  }
  const missing = [];
  const problems = [];
  const { shop, identity } = settings;
  if (shop.storePublicKey) checkPublicKey(problems, 'shop.storePublicKey', shop.storePublicKey);
  else if (!sandbox.includes('store')) missing.push('shop.storePublicKey (the store\'s public key)');
  if (shop.adsPublicKey) checkPublicKey(problems, 'shop.adsPublicKey', shop.adsPublicKey);
  else if (!sandbox.includes('ads')) missing.push('shop.adsPublicKey (the advertising network\'s public key)');
  if (identity.jwksUrl) {
    let url = null;
    try {
      url = new URL(identity.jwksUrl);
    } catch {
      problems.push(`identity.jwksUrl is not an address: ${identity.jwksUrl}`);
    }
    if (url && url.protocol !== 'https:' && !isLoopbackHost(url.hostname)) {
      problems.push('identity.jwksUrl must be an https address (the key set decides who may sign in)');
    }
  } else if (!sandbox.includes('identity')) {
    missing.push('identity.jwksUrl (the identity provider\'s key set)');
  }
  if (missing.length > 0) {
    problems.unshift(`started without the sandbox (--sandbox), and nothing to check coins and sign-ins `
      + `with: ${missing.join(', ')} ${missing.length === 1 ? 'is' : 'are'} not configured `
      + '(server/README.md, "Deployment"; tests and local play use --sandbox)');
  }
  if (problems.length > 0) throw new Error(problems.join('; '));
}
