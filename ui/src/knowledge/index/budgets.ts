// The sizes a machine's index is held to: the root must fit the assistant's
// prompt, an area must stay readable in one tool answer, and queued additions
// must not grow without end while merges keep failing.
export const ROOT_BUDGET_CHARS = 8000;
export const AREA_HARD_CAP_CHARS = 12000;
export const PENDING_ADDITIONS_CAP_CHARS = 24000;

export const ROOT_KEY = "root";
export const AREA_PREFIX = "area:";

export const areaKey = (slug: string): string => `${AREA_PREFIX}${slug}`;
export const slugOfKey = (indexKey: string): string =>
  indexKey.startsWith(AREA_PREFIX) ? indexKey.slice(AREA_PREFIX.length) : indexKey;
export const isAreaKey = (indexKey: string): boolean => indexKey.startsWith(AREA_PREFIX);
