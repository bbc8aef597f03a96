// The shared store (several processes) answers some calls later, with a promise; the local one
// at once. settle() goes on with the value either way, and answers the way the value came.
export function settle(result, then) {
  return result instanceof Promise ? result.then(then) : then(result);
}
