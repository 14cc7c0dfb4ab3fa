// The document reader's settle hook: what the rest of the window does when a
// reading settles. The start-up sets it; the reader calls it.
let onSettle: () => Promise<void> | void = () => {};

export function setReadingSettleHook(fn: () => Promise<void> | void): void {
  onSettle = fn;
}

export function readingSettled(): Promise<void> {
  return Promise.resolve()
    .then(() => onSettle())
    .catch(() => {});
}
