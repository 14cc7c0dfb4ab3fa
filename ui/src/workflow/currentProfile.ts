// The profile the window follows now. The shell's workflow step of entering a
// space loads it (the latest load wins, a failure falls back to the default);
// this module gives that step its body and its target, and the Workflow page
// runs the same step after each change.
import { create } from "zustand";

import { installSpaceWork, runWorkflowStep } from "../foundation/shell/start/enterSpace";
import type { CurrentUser } from "../foundation/stores/spaceStore";
import { DEFAULT_PROFILE, type ProfileRow } from "./profile";
import { activeProfile, listProfiles } from "./profiles";

interface CurrentProfileState {
  current: ProfileRow;
  setCurrent: (profile: ProfileRow) => void;
}

export const useCurrentProfile = create<CurrentProfileState>()((set) => ({
  current: DEFAULT_PROFILE,
  setCurrent: (current) => set({ current }),
}));

/** The profile that applies to the user in the space, read now. */
export async function readActiveProfile(space: string, user: CurrentUser): Promise<ProfileRow> {
  return activeProfile(await listProfiles(space), user.id);
}

export function installProfileLoading(): void {
  installSpaceWork({
    loadWorkflowProfile: readActiveProfile,
    applyWorkflowProfile: (profile) => useCurrentProfile.getState().setCurrent((profile as ProfileRow | null) ?? DEFAULT_PROFILE),
  });
}

/** Reads the active profile and makes it the window's current one. */
export function loadProfile(space: string, user: CurrentUser): Promise<void> {
  return runWorkflowStep(space, user);
}
