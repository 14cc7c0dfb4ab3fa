// Asking the System Index view to show a machine's section. The last request
// is kept until the view takes it, so a view opened later still gets it.
import { PAGE_EVENTS, sendPageEvent } from "../../foundation/shell/page/pageEvents";

export interface IndexFocus {
  key: string;
  /** Tells two requests for the same key apart. */
  gen: number;
}

let generation = 0;
let pending: IndexFocus | null = null;

export function requestIndexFocus(key: string): void {
  pending = { key, gen: ++generation };
  sendPageEvent<IndexFocus>(PAGE_EVENTS.systemIndexFocus, pending);
}

export function consumePendingIndexFocus(): IndexFocus | null {
  const taken = pending;
  pending = null;
  return taken;
}

/** A space change forgets a request not yet taken. */
export function forgetPendingIndexFocus(): void {
  pending = null;
}
