// A store answers at once (SQLite) or later (Redis, a promise): `then` runs with the answer
// either way, and its result is returned as it is or as a promise.
export function settle(result, then) {
  return result instanceof Promise ? result.then(then) : then(result);
}
