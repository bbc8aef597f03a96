// Tables that outlive their process, with several processes: each table's state is kept sealed in
// Redis ("ludo:table:<id>": owner, version, state, code, phase), listed under its owner
// ("ludo:tables:<pid>"). A table has one owner at a time: every write names the owner and the
// version it holds, and a process that takes a table over raises the version, so whatever the
// former owner still sends (it stalled, and woke after the takeover) changes nothing.
import { KeeperBase } from './table-keeper.js';
import { decode, encode } from './table-state.js';

export const TK = {
  table: (id) => `ludo:table:${id}`,
  tables: (pid) => `ludo:tables:${pid}`,
};

// Writes the state while this process owns the table at the version it holds; version 0 makes the
// record (a new table). KEYS: table, tables(pid), dead(pid). ARGV: pid, version, state, code,
// phase, table id. Returns 1, or 0 when the table is no longer this process's.
const SAVE = `
if redis.call('EXISTS', KEYS[3]) == 1 then return 0 end
local owner = redis.call('HGET', KEYS[1], 'owner')
if ARGV[2] == '0' then
  if owner then return 0 end
  redis.call('HSET', KEYS[1], 'owner', ARGV[1], 'version', '1', 'state', ARGV[3], 'code', ARGV[4], 'phase', ARGV[5])
  redis.call('SADD', KEYS[2], ARGV[6])
  return 1
end
if owner ~= ARGV[1] or redis.call('HGET', KEYS[1], 'version') ~= ARGV[2] then return 0 end
redis.call('HSET', KEYS[1], 'state', ARGV[3], 'phase', ARGV[5])
return 1`;

// The record ends (the table closed without a result). KEYS: table, tables(pid). ARGV: pid,
// version, table id.
const FORGET = `
if redis.call('HGET', KEYS[1], 'owner') == ARGV[1] and redis.call('HGET', KEYS[1], 'version') == ARGV[2] then
  redis.call('DEL', KEYS[1])
end
redis.call('SREM', KEYS[2], ARGV[3])
return 1`;

// A table's prizes, the release of the fees it holds and the end of its record, in one script,
// only while this process owns the table at its version and has not been settled as dead: a
// table is paid once, and never both refunded and paid. KEYS: held, dead, table, tables, users
// to pay... ARGV: pid, version (0: a table that was never stored), table id, count of held fields, the fields, then the prizes in
// the order of the users. Returns 1 when paid.
export const PAY_PRIZES = `
if redis.call('EXISTS', KEYS[2]) == 1 then return 0 end
if ARGV[2] ~= '0' then
  if redis.call('HGET', KEYS[3], 'owner') ~= ARGV[1] or redis.call('HGET', KEYS[3], 'version') ~= ARGV[2] then return 0 end
  redis.call('DEL', KEYS[3])
  redis.call('SREM', KEYS[4], ARGV[3])
end
local fields = tonumber(ARGV[4])
for i = 5, fields + 4 do redis.call('HDEL', KEYS[1], ARGV[i]) end
for k = 5, #KEYS do redis.call('HINCRBY', KEYS[k], 'coins', ARGV[fields + k]) end
return 1`;

// A table that cannot be played on here (its record cannot be read): the fees it holds go back,
// and the record ends. KEYS: held, table, tables. ARGV: pid, version, table id. Returns
// { uid, coins, ... } of the refunded players, or false when the table is not this process's.
export const REFUND_TABLE = `
if redis.call('HGET', KEYS[2], 'owner') ~= ARGV[1] or redis.call('HGET', KEYS[2], 'version') ~= ARGV[2] then return false end
redis.call('DEL', KEYS[2])
redis.call('SREM', KEYS[3], ARGV[3])
local out = {}
local held = redis.call('HGETALL', KEYS[1])
for i = 1, #held, 2 do
  local tbid, uid = string.match(held[i], '^([^:]+):(.*)$')
  if tbid == ARGV[3] then
    redis.call('HDEL', KEYS[1], held[i])
    out[#out + 1] = uid
    out[#out + 1] = tostring(redis.call('HINCRBY', 'ludo:user:' .. uid, 'coins', held[i + 1]))
    if redis.call('GET', 'ludo:ut:' .. uid) == ARGV[1] then redis.call('DEL', 'ludo:ut:' .. uid) end
  end
end
return out`;

// Settles a process whose lease lapsed (it died, or stopped and handed its tables on): the taker
// becomes the owner of every table it stored (version + 1), with their seats, fees held and room
// codes; a public table that had not started, and any fee held for no stored table, goes back to
// its payer; the other claims are released, and the process is marked dead (should it still run,
// it ends its tables unpaid). KEYS: alive, held, claims, nodes, dead, tables of the dead process;
// held, tables, claims of the taker. ARGV: dead pid, taker pid. Returns false while the lease
// holds, else { count of tables taken, their ids..., then uid, coins, ... of the refunded }.
export const SETTLE = `
if redis.call('EXISTS', KEYS[1]) == 1 then return false end
local taken, takenSet = {}, {}
for _, id in ipairs(redis.call('SMEMBERS', KEYS[6])) do
  local key = 'ludo:table:' .. id
  if redis.call('HGET', key, 'owner') == ARGV[1] then
    if redis.call('HGET', key, 'phase') == 'open' then
      redis.call('DEL', key)
    else
      redis.call('HINCRBY', key, 'version', 1)
      redis.call('HSET', key, 'owner', ARGV[2])
      redis.call('SADD', KEYS[8], id)
      takenSet[id] = true
      taken[#taken + 1] = id
      local code = redis.call('HGET', key, 'code')
      if code and code ~= '' then
        redis.call('SET', 'ludo:code:' .. code, ARGV[2])
        redis.call('SADD', KEYS[9], 'ludo:code:' .. code)
      end
    end
  end
end
local out = { #taken }
for _, id in ipairs(taken) do out[#out + 1] = id end
local held = redis.call('HGETALL', KEYS[2])
for i = 1, #held, 2 do
  local tbid, uid = string.match(held[i], '^([^:]+):(.*)$')
  if takenSet[tbid] then
    redis.call('HSET', KEYS[7], held[i], held[i + 1])
    redis.call('SET', 'ludo:ut:' .. uid, ARGV[2])
  else
    out[#out + 1] = uid
    out[#out + 1] = tostring(redis.call('HINCRBY', 'ludo:user:' .. uid, 'coins', held[i + 1]))
    if redis.call('GET', 'ludo:ut:' .. uid) == ARGV[1] then redis.call('DEL', 'ludo:ut:' .. uid) end
  end
end
for _, key in ipairs(redis.call('SMEMBERS', KEYS[3])) do
  local v = redis.call('GET', key)
  if v == ARGV[1] or (v and string.sub(v, 1, #ARGV[1] + 1) == ARGV[1] .. '|') then redis.call('DEL', key) end
end
redis.call('DEL', KEYS[2], KEYS[3], KEYS[6])
redis.call('SREM', KEYS[4], ARGV[1])
redis.call('SET', KEYS[5], '1', 'EX', 86400)
return out`;

// A public table before its start is refunded, not played on, should its owner die.
function phaseOf(table) {
  return table.kind === 'normal' && table.status === 'waiting' ? 'open' : 'kept';
}

export class RedisTableKeeper extends KeeperBase {
  // cluster: the process's Cluster (its pid, its Redis client, and what to do with a lost table).
  constructor({ cluster, seal, log }) {
    super({ seal, log });
    this.cluster = cluster;
  }

  write(tables) {
    const { redis, pid } = this.cluster;
    for (const t of tables) {
      const version = t.keptVersion ?? 0;
      t.keptVersion = version || 1;
      this.cluster.send(redis.eval(SAVE, {
        keys: [TK.table(t.id), TK.tables(pid), `ludo:dead:${pid}`],
        arguments: [pid, String(version), this.seal.seal(t.id, encode(t.kept)), t.code || '', phaseOf(t), t.id],
      }).then((ok) => {
        if (!ok) this.cluster.lost(t);
      }));
    }
  }

  forget(table) {
    this.done(table.id);
    if (!table.keptVersion) return;
    const { redis, pid } = this.cluster;
    this.cluster.send(redis.eval(FORGET, {
      keys: [TK.table(table.id), TK.tables(pid)], arguments: [pid, String(table.keptVersion), table.id],
    }));
  }

  // What another process stored for a table this process has just taken over.
  async load(id) {
    const [state, version] = await this.cluster.redis.hmGet(TK.table(id), ['state', 'version']);
    if (!state) throw new Error('no stored state');
    return { state: decode(this.seal.open(id, state)), version: Number(version) };
  }
}
