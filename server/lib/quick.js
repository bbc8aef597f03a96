// Quick games: a table that ends at `quickWinScore` points with turns of `quickTurnTimeMs`.
// The request asks for one with the added key "quick"; the table says so in its snapshots.
import { bool } from './fields.js';

// The added, optional "quick" key of "PLAY_GAME", "CPT" and "PLAYAGAIN": absent is false.
export function quickKey(data) {
  return bool(data, 'quick', { optional: true }) ?? false;
}

export function winScoreFor(game, quick) {
  return quick ? game.quickWinScore : game.winScore;
}

// The settings a quick table plays by: the live settings with the quick turn time in place of
// the normal one. Made once per settings object, so that a timing changed through test control
// reaches running tables as it does for the others.
const quickViews = new WeakMap();

export function quickRules(game) {
  let view = quickViews.get(game);
  if (!view) {
    view = Object.create(game, { turnTimeMs: { get: () => game.quickTurnTimeMs, enumerable: true } });
    quickViews.set(game, view);
  }
  return view;
}

// Added after the other keys of "GTI", "TAD" and "RJT_GTI".
export function quickKeys(table) {
  return { quick: Boolean(table.quick) };
}
