// Steps due at once (a zero delay): they run later in the same loop turn, in the order they
// were queued, instead of from a timer in a later turn.

export class Step {
  constructor(fn) {
    this.fn = fn;
    this.cancelled = false;
  }

  cancel() {
    this.cancelled = true;
  }
}

// A timer or a step, whichever `schedule` made.
export function cancelLater(handle) {
  if (handle instanceof Step) handle.cancel();
  else clearTimeout(handle);
}

export class StepQueue {
  constructor(onError) {
    this.queue = [];
    this.onError = onError;
  }

  get size() {
    return this.queue.length;
  }

  add(fn) {
    const step = new Step(fn);
    this.queue.push(step);
    return step;
  }

  // Runs up to `limit` steps, those that the steps queue included; the rest wait for the next call.
  run(limit) {
    for (let ran = 0; this.queue.length > 0 && ran < limit; ran++) {
      const step = this.queue.shift();
      if (step.cancelled) continue;
      try {
        step.fn();
      } catch (err) {
        this.onError(err);
      }
    }
  }

  clear() {
    for (const step of this.queue) step.cancel();
    this.queue = [];
  }
}
