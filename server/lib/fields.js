// Reading request fields: a field of the wrong type is a bad request, never a guess.
export class BadRequest extends Error {}

export function parseEnvelope(raw) {
  if (typeof raw !== 'string') throw new BadRequest('request is not a JSON text');
  let msg;
  try {
    msg = JSON.parse(raw);
  } catch {
    throw new BadRequest('request is not valid JSON');
  }
  if (msg === null || typeof msg !== 'object' || Array.isArray(msg)) throw new BadRequest('request is not an object');
  if (typeof msg.en !== 'string' || msg.en === '') throw new BadRequest('request has no "en"');
  const data = msg.data ?? {};
  if (data === null || typeof data !== 'object' || Array.isArray(data)) throw new BadRequest(`"${msg.en}": "data" is not an object`);
  return { en: msg.en, data };
}

export function str(data, key, { optional = false, max = 256 } = {}) {
  const v = data[key];
  if (v === undefined && optional) return '';
  if (typeof v !== 'string') throw new BadRequest(`"${key}" must be a string`);
  if (v.length > max) throw new BadRequest(`"${key}" is too long`);
  return v;
}

export function int(data, key, { min = -Infinity, max = Infinity, optional = false } = {}) {
  const v = data[key];
  if (v === undefined && optional) return undefined;
  if (typeof v !== 'number' || !Number.isInteger(v)) throw new BadRequest(`"${key}" must be an integer`);
  if (v < min || v > max) throw new BadRequest(`"${key}" is out of range`);
  return v;
}

export function bool(data, key, { optional = false } = {}) {
  const v = data[key];
  if (v === undefined && optional) return undefined;
  if (typeof v !== 'boolean') throw new BadRequest(`"${key}" must be true or false`);
  return v;
}

export function oneOf(value, allowed, key) {
  if (!allowed.includes(value)) throw new BadRequest(`"${key}" has an unknown value`);
  return value;
}

// Bytes given as `digits` hex digits (either letter case).
export function hex(data, key, digits) {
  const v = data[key];
  if (typeof v !== 'string' || v.length !== digits || !/^[0-9a-fA-F]*$/.test(v)) {
    throw new BadRequest(`"${key}" must be ${digits} hex digits`);
  }
  return Buffer.from(v, 'hex');
}

// The dice keys of a game request: an older client's seed in the clear ("diceSeed", 32 hex
// digits, optional), or "diceProtocol" (an integer, 2 or more: the seat commits to its seed with
// "DSH" and reveals it with "DSR"; the server speaks 2). Both at once are a bad request.
export function diceRequest(data) {
  const protocol = int(data, 'diceProtocol', { min: 1, optional: true }) ?? 1;
  const seed = data.diceSeed === undefined ? null : hex(data, 'diceSeed', 32);
  if (seed && protocol >= 2) throw new BadRequest('"diceSeed" is sent in the clear only without "diceProtocol"');
  return { seed, protocol: protocol >= 2 ? 2 : 1 };
}
