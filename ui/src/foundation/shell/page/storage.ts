// Every local-storage key of the front end, and the one guarded way to reach
// them: a storage that is disabled, full or missing gives the default and is
// not reported, since nothing kept here is worth interrupting the user for.

export const STORAGE_KEYS = {
  theme: "zelt-theme",
  appSettings: "zelt-app-settings",
  zoomFactor: "zelt-zoom-factor",
  onboarding: "zelt-onboarding",
  wsPublished: "zelt-ws-published",
  serverLeaves: "zelt-server-leaves",
  lastSpace: (userId: string) => `zelt-space:${userId}`,
  invited: (spaceId: string) => `zelt-invited:${spaceId}`,
  looked: (userId: string, spaceId: string) => `zelt-looked:${userId}:${spaceId}`,
  leaveBack: (userId: string) => `zelt-leave-back:${userId}`,
} as const;

let override: Storage | null = null;

/** Tests hand in a storage of their own (one that throws, for instance); null goes back to the window's. */
export function setStorageForTests(storage: Storage | null): void {
  override = storage;
}

function storage(): Storage | null {
  if (override) return override;
  try {
    return typeof window !== "undefined" ? window.localStorage : null;
  } catch {
    return null;
  }
}

export function readText(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeText(key: string, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch {
    // Full or disabled: the value lives only in memory for this run.
  }
}

export function removeKey(key: string): void {
  try {
    storage()?.removeItem(key);
  } catch {
    // As for writes.
  }
}

/** The stored JSON value, or `fallback` when missing or unreadable. */
export function readJson<T>(key: string, fallback: T): T {
  const text = readText(key);
  if (text === null) return fallback;
  try {
    return JSON.parse(text) as T;
  } catch {
    return fallback;
  }
}

export function writeJson(key: string, value: unknown): void {
  writeText(key, JSON.stringify(value));
}
