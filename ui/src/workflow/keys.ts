// Keys of sections and fields are made from their names when first saved, so
// that stored entries stay readable; until then they carry a "new_" key.
import { newId } from "../foundation/data";

export const NEW_KEY_PREFIX = "new_";
export const KEY_LENGTH = 32;

export const newDraftKey = (): string => `${NEW_KEY_PREFIX}${newId()}`;
export const isDraftKey = (key: string): boolean => key.startsWith(NEW_KEY_PREFIX);

/** The key a name gives, before any clash with a taken key. */
export function keyOfName(name: string): string {
  const key = name
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "_")
    .replace(/^_+|_+$/g, "")
    .slice(0, KEY_LENGTH);
  return key || `item_${newId().replace(/-/g, "").slice(0, 6)}`;
}

/** The key of `name`, with "_2", "_3", ... appended while it is taken. */
export function uniqueKey(name: string, taken: ReadonlySet<string>): string {
  const base = keyOfName(name);
  if (!taken.has(base)) return base;
  let n = 2;
  while (taken.has(`${base}_${n}`)) n += 1;
  return `${base}_${n}`;
}

/**
 * The keys of a list of items: kept ones stay, draft ones are derived from
 * their names. `reserved` are keys no item may take (the built-in sections).
 */
export function deriveKeys(items: readonly { key: string; name: string }[], reserved: readonly string[] = []): string[] {
  const taken = new Set<string>([...reserved, ...items.filter((i) => !isDraftKey(i.key)).map((i) => i.key)]);
  return items.map((item) => {
    if (!isDraftKey(item.key)) return item.key;
    const key = uniqueKey(item.name, taken);
    taken.add(key);
    return key;
  });
}
