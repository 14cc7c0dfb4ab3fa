// A list that later features add their work to, so that the start-up and the
// frame run it without knowing those features.
export class HookList<F extends (...args: any[]) => unknown> {
  private entries: F[] = [];

  /** Adds `fn`; the answer removes it again. */
  add(fn: F): () => void {
    this.entries.push(fn);
    return () => {
      this.entries = this.entries.filter((e) => e !== fn);
    };
  }

  list(): readonly F[] {
    return [...this.entries];
  }

  /** Runs every entry with the same arguments; one that throws or rejects does not stop the others. */
  runAll(failure: string, ...args: Parameters<F>): Promise<void> {
    return Promise.all(
      this.list().map(async (fn) => {
        try {
          await fn(...args);
        } catch (e) {
          console.warn(failure, e);
        }
      }),
    ).then(() => undefined);
  }
}
