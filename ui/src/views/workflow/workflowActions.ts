// What the Workflow page's buttons do, apart from the view: each answers the
// text of the message bar, and a failure never loses the draft.
import { errorText } from "../../foundation/native";
import { queryClient } from "../../foundation/data";
import type { CurrentUser } from "../../foundation/stores/spaceStore";
import { loadProfile } from "../../workflow/currentProfile";
import { profileOfDraft, saveRefusal, type ProfileDraft } from "../../workflow/draft";
import type { ProfileRow } from "../../workflow/profile";
import { activateProfile, deleteProfile, listProfiles, saveProfile } from "../../workflow/profiles";
import { savedText, turnedOffText, usingText } from "./workflowTexts";

export interface Outcome {
  ok: boolean;
  text: string;
}

/** The space's shared profiles and the user's own, as the page lists them. */
export async function listedProfiles(space: string, user: string): Promise<ProfileRow[]> {
  return (await listProfiles(space)).filter((r) => r.scope === "org" || r.ownerUserId === user);
}

/** After any change: the current profile of the window and the case lists follow it. */
async function afterChange(space: string, user: CurrentUser): Promise<void> {
  await loadProfile(space, user);
  void queryClient.invalidateQueries({ queryKey: ["investigations"] });
}

export async function saveDraft(
  draft: ProfileDraft,
  space: string,
  user: CurrentUser,
  use: boolean,
  wasActive: boolean,
): Promise<Outcome & { id?: string }> {
  const refusal = saveRefusal(draft);
  if (refusal) return { ok: false, text: refusal };
  const name = draft.name.trim();
  let id: string;
  try {
    id = await saveProfile({ id: draft.id, space, scope: draft.scope, user: user.id, name, profile: profileOfDraft(draft) });
    if (use) await activateProfile(space, draft.scope, user.id, id);
  } catch (e) {
    return { ok: false, text: `Could not save: ${errorText(e)}` };
  }
  await afterChange(space, user);
  return { ok: true, id, text: savedText(name, use || wasActive) };
}

export async function switchProfile(row: ProfileRow, space: string, user: CurrentUser, on: boolean): Promise<Outcome> {
  try {
    await activateProfile(space, row.scope, user.id, on ? row.id : null);
  } catch (e) {
    return { ok: false, text: `Could not save: ${errorText(e)}` };
  }
  await afterChange(space, user);
  return { ok: true, text: on ? usingText(row.name) : turnedOffText(row.scope) };
}

export async function removeProfile(row: ProfileRow, space: string, user: CurrentUser): Promise<Outcome | null> {
  try {
    await deleteProfile(row.id, space);
  } catch (e) {
    return { ok: false, text: `Could not delete: ${errorText(e)}` };
  }
  await afterChange(space, user);
  return null;
}
