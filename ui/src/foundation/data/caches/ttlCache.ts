// A small in-memory cache whose entries expire after a fixed time; a value
// of null (a miss) is kept like any other. Lost at reload.

export class TtlCache<K, V> {
  readonly #entries = new Map<K, { value: V; until: number }>();
  readonly #pending = new Map<K, Promise<V>>();
  // Bumped by every forget, so that a load begun before it does not store its answer.
  #generation = 0;

  constructor(
    readonly ttlMs: number,
    readonly maxEntries = Number.POSITIVE_INFINITY,
  ) {}

  /** The fresh entry, or none. */
  lookup(key: K): { value: V } | undefined {
    const entry = this.#entries.get(key);
    if (!entry) return undefined;
    if (Date.now() >= entry.until) {
      this.#entries.delete(key);
      return undefined;
    }
    return { value: entry.value };
  }

  set(key: K, value: V): void {
    this.#entries.delete(key);
    while (this.#entries.size >= this.maxEntries) this.#entries.delete(this.#entries.keys().next().value as K);
    this.#entries.set(key, { value, until: Date.now() + this.ttlMs });
  }

  /** The fresh value, else the loader's; a failed load stores nothing. */
  getOrLoad(key: K, load: () => Promise<V>): Promise<V> {
    const hit = this.lookup(key);
    if (hit) return Promise.resolve(hit.value);
    const pending = this.#pending.get(key);
    if (pending) return pending;
    const generation = this.#generation;
    const loading = load()
      .then((value) => {
        if (generation === this.#generation) this.set(key, value);
        return value;
      })
      .finally(() => this.#pending.delete(key));
    this.#pending.set(key, loading);
    return loading;
  }

  delete(key: K): void {
    this.#generation++;
    this.#entries.delete(key);
    this.#pending.delete(key);
  }

  clear(): void {
    this.#generation++;
    this.#entries.clear();
    this.#pending.clear();
  }
}
