// Running model requests by id, so any of them can be stopped from anywhere,
// and the ids stopped before their request began, so that one ends at once.

const EARLY_CANCEL_LIMIT = 64;

const running = new Map<string, AbortController>();
const cancelledEarly = new Set<string>();

export interface RunningRequest {
  readonly requestId: string;
  /** Aborted when the caller's signal fires or the id is cancelled. */
  readonly signal: AbortSignal;
  /** Leaves the registry; called once the request is over, in every outcome. */
  release(): void;
}

/**
 * Registers a request, or answers null when its id was cancelled before it
 * began (the id is then forgotten). The caller's signal is followed once and
 * cancels by id, like every other stop.
 */
export function startRequest(requestId: string, callerSignal?: AbortSignal): RunningRequest | null {
  if (cancelledEarly.delete(requestId)) return null;
  const controller = new AbortController();
  running.set(requestId, controller);
  const onAbort = () => cancelModelRequest(requestId);
  callerSignal?.addEventListener("abort", onAbort, { once: true });
  if (callerSignal?.aborted) controller.abort();
  return {
    requestId,
    signal: controller.signal,
    release: () => {
      callerSignal?.removeEventListener("abort", onAbort);
      if (running.get(requestId) === controller) running.delete(requestId);
    },
  };
}

/** Stops a running request; an id not running yet is remembered (the newest 64). */
export function cancelModelRequest(requestId: string): void {
  const controller = running.get(requestId);
  if (controller) {
    running.delete(requestId);
    controller.abort();
    return;
  }
  cancelledEarly.delete(requestId);
  cancelledEarly.add(requestId);
  if (cancelledEarly.size > EARLY_CANCEL_LIMIT) {
    const oldest = cancelledEarly.values().next().value as string;
    cancelledEarly.delete(oldest);
  }
}

export function cancelAllModelRequests(): void {
  const all = [...running.values()];
  running.clear();
  for (const controller of all) controller.abort();
}

/** How many requests are running (tests check that every outcome leaves none). */
export function runningModelRequestCount(): number {
  return running.size;
}

/** Forgets everything (tests). */
export function resetModelRequestsForTests(): void {
  cancelAllModelRequests();
  cancelledEarly.clear();
}
