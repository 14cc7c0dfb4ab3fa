// Leaving a team space, and taking a former space's data off this computer.
// The native side does the leave; the window then forgets the space and
// moves the user out of it when they were in it.
import { activeTurnCount } from "../../../assistant/chat/turns";
import { invalidateEverything } from "../../../foundation/data";
import { errorText, spaceLeave, spaceRemoveData, type FormerSpace } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { LEAVE_TEXTS, SIGN_IN_FIRST } from "../spaceTexts";
import { moveToPersonal } from "../switching/switchSpace";
import { forgetSpaceLocally } from "./forgetSpace";
import { useLeavingStore } from "./leavingStore";

export type LeaveOutcome =
  | { ok: true; name: string; warnings: string[]; unconfirmed: boolean }
  | { ok: false; reason: string };

const inSpace = (spaceId: string) => useSpaceStore.getState().orgId === spaceId;

export async function leaveSpace(spaceId: string): Promise<LeaveOutcome> {
  const user = useSpaceStore.getState().currentUser;
  if (!user) return { ok: false, reason: SIGN_IN_FIRST };
  if (inSpace(spaceId) && activeTurnCount() > 0) return { ok: false, reason: LEAVE_TEXTS.stillAnswering };
  const { markLeaving } = useLeavingStore.getState();
  markLeaving(spaceId, true);
  try {
    let answer;
    try {
      answer = await spaceLeave(spaceId);
    } catch (e) {
      return { ok: false, reason: errorText(e) };
    }
    // An unconfirmed leave may still be undone by the team: the space's keys stay until it settles.
    if (answer.confirmed) forgetSpaceLocally(spaceId, user.id, { sharedComputer: answer.shared_computer, dropStatus: true });
    if (inSpace(spaceId)) moveToPersonal();
    await invalidateEverything();
    return { ok: true, name: answer.name, warnings: answer.warnings ?? [], unconfirmed: !answer.confirmed };
  } finally {
    markLeaving(spaceId, false);
  }
}

/** Rejects with the command's text; the space is forgotten once its data is gone. */
export async function removeSpaceData(space: FormerSpace): Promise<void> {
  const user = useSpaceStore.getState().currentUser;
  if (!user) throw new Error(SIGN_IN_FIRST);
  const answer = await spaceRemoveData(space.space_id);
  forgetSpaceLocally(space.space_id, user.id, { dropStatus: true });
  const other = answer?.others_leave;
  if (other && other.person !== user.id) forgetSpaceLocally(space.space_id, other.person, { sharedComputer: other.shared_computer });
  if (inSpace(space.space_id)) moveToPersonal();
  await invalidateEverything();
}
