// Runs an asynchronous step over many items with only a few under way at a
// time, so a long list does not flood the native side with calls at once.

/** The answers in the items' order; the first failure rejects. */
export async function mapLimited<T, R>(items: readonly T[], atOnce: number, step: (item: T, index: number) => Promise<R>): Promise<R[]> {
  const results = new Array<R>(items.length);
  let next = 0;
  const worker = async () => {
    while (next < items.length) {
      const index = next++;
      results[index] = await step(items[index], index);
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, Math.min(atOnce, items.length)) }, worker));
  return results;
}
