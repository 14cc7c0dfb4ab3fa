// Back to the team space the user last worked in, at start. The look-up may
// not hold the window: after 3,000 ms the user simply starts in Personal.
import { readText, removeKey, STORAGE_KEYS } from "../../../foundation/shell";
import { useSpaceStore, type CurrentUser } from "../../../foundation/stores/spaceStore";
import { listUserSpaces, type SpaceEntry } from "../shared";

export const RESTORE_LOOKUP_MS = 3000;

const TIMED_OUT = Symbol("timed out");

function withinLimit<T>(work: Promise<T>, ms: number): Promise<T | typeof TIMED_OUT> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<typeof TIMED_OUT>((resolve) => {
    timer = setTimeout(() => resolve(TIMED_OUT), ms);
  });
  return Promise.race([work, limit]).finally(() => clearTimeout(timer));
}

/**
 * Runs in the local start before the space is entered, so it only makes the
 * stored space current; the start enters it. A stored space that is no longer
 * the user's is forgotten.
 */
export async function restoreLastSpace(user: CurrentUser): Promise<void> {
  // An older key nothing reads any more.
  removeKey(STORAGE_KEYS.serverLeaves);
  const key = STORAGE_KEYS.lastSpace(user.id);
  const stored = readText(key);
  if (!stored || stored === user.orgId) return;
  const spaces = await withinLimit<SpaceEntry[]>(listUserSpaces(user.id), RESTORE_LOOKUP_MS);
  if (spaces === TIMED_OUT) {
    console.warn("[spaces] the last space was not looked up in time; starting in Personal");
    return;
  }
  const entry = spaces.find((s) => s.id === stored && s.kind === "team");
  if (!entry) {
    removeKey(key);
    return;
  }
  const now = useSpaceStore.getState();
  // The user or the space changed while the spaces were read.
  if (now.currentUserId !== user.id || now.orgId !== user.orgId) return;
  now.setCurrentSpace(entry.id, "team");
}
