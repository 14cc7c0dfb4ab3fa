// Changing the current space: the one way every view does it. The assistant's
// running answers are stopped first, since they belong to the space they were
// asked in; everything of the old space is emptied before the new one starts.
import { activeTurnCount, stopAllTurns } from "../../../assistant/chat/turns";
import { enterSpace, removeKey, resetSpaceState, STORAGE_KEYS, writeText } from "../../../foundation/shell";
import { useSpaceStore, type CurrentUser, type SpaceKind } from "../../../foundation/stores/spaceStore";
import { listUserSpaces, refreshDisplayName } from "../shared";
import { SIGN_IN_FIRST, SWITCH_TEXTS } from "../spaceTexts";

export type SwitchResult = { ok: true } | { ok: false; reason: string };

/** How long the running turns get to end, asked again at every poll. */
export const TURN_STOP_WAIT_MS = 3000;
const TURN_STOP_POLL_MS = 50;

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** Stops every turn until none runs; false when one is still running after the wait. */
async function stopTurns(): Promise<boolean> {
  const deadline = Date.now() + TURN_STOP_WAIT_MS;
  while (activeTurnCount() > 0) {
    stopAllTurns();
    if (activeTurnCount() === 0) break;
    if (Date.now() >= deadline) return false;
    await wait(TURN_STOP_POLL_MS);
  }
  return true;
}

/** Remembers the team space for the next start; the personal space needs no key. */
function rememberSpace(userId: string, spaceId: string, kind: SpaceKind): void {
  if (kind === "team") writeText(STORAGE_KEYS.lastSpace(userId), spaceId);
  else removeKey(STORAGE_KEYS.lastSpace(userId));
}

/** Empties the old space and enters the new one; no checks. */
export function enterSpaceNow(user: CurrentUser, spaceId: string, kind: SpaceKind): void {
  resetSpaceState();
  useSpaceStore.getState().setCurrentSpace(spaceId, kind);
  enterSpace(spaceId, user);
  rememberSpace(user.id, spaceId, kind);
  // The user goes by their member name in a team space.
  refreshDisplayName(spaceId).catch((e) => console.warn("[spaces] the display name could not be read", e));
}

export async function switchSpace(spaceId: string): Promise<SwitchResult> {
  const before = useSpaceStore.getState();
  const user = before.currentUser;
  if (!user) return { ok: false, reason: SIGN_IN_FIRST };
  let kind: SpaceKind;
  try {
    const entry = (await listUserSpaces(user.id)).find((s) => s.id === spaceId);
    if (!entry) return { ok: false, reason: SWITCH_TEXTS.unavailable };
    kind = entry.kind;
  } catch (e) {
    console.warn("[spaces] the spaces could not be read for a switch", e);
    return { ok: false, reason: SWITCH_TEXTS.unavailable };
  }
  if (!(await stopTurns())) return { ok: false, reason: SWITCH_TEXTS.finishingStep };
  const now = useSpaceStore.getState();
  if (now.currentUser?.id !== user.id || now.orgId !== before.orgId) return { ok: false, reason: SWITCH_TEXTS.changedFirst };
  if (now.orgId !== spaceId) enterSpaceNow(user, spaceId, kind);
  return { ok: true };
}

/**
 * Back to the personal space when the current one is gone from under the user
 * (a leave, a removal, an owner's decision): whatever still answers there stops.
 */
export function moveToPersonal(): void {
  const { currentUser, orgId, personalOrgId } = useSpaceStore.getState();
  if (!currentUser || orgId === personalOrgId) return;
  stopAllTurns();
  enterSpaceNow(currentUser, personalOrgId, "personal");
}
