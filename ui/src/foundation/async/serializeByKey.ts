// Work that must not overlap runs as one promise chain per key: a call starts
// after the previous call under the same key has settled, whatever its
// outcome. A key whose chain is idle is forgotten.
const chains = new Map<string, Promise<unknown>>();

export function serializeByKey<T>(key: string, work: () => Promise<T>): Promise<T> {
  const previous = chains.get(key) ?? Promise.resolve();
  const run = previous.then(work, work);
  const settled = run.then(
    () => undefined,
    () => undefined,
  );
  chains.set(key, settled);
  void settled.then(() => {
    if (chains.get(key) === settled) chains.delete(key);
  });
  return run;
}

/** How many keys have work queued or running (for tests). */
export const busyKeyCount = () => chains.size;
