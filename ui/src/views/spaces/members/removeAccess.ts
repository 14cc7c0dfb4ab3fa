// Whether removing a member should also take a GitHub account's access to the
// team's repository. A member writes their own member file, so the login on a
// row proves nothing: the box starts ticked only when everything this
// computer knows says the account is that member's.
import { readJson, STORAGE_KEYS, writeJson } from "../../../foundation/shell";
import { REMOVE_MEMBER_TEXTS } from "../spaceTexts";

export interface AccessFacts {
  login: string;
  /** The logins this computer invited into the space. */
  invitedHere: readonly string[];
  /** Another member's row names the same login. */
  namedByOther: boolean;
  /** The repository's open invitations; null while they have not loaded (or failed to). */
  openInvitations: readonly { login: string }[] | null;
}

const same = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

export function removeAccessStartsTicked(facts: AccessFacts): boolean {
  return (
    facts.invitedHere.some((l) => same(l, facts.login)) &&
    !facts.namedByOther &&
    facts.openInvitations !== null &&
    !facts.openInvitations.some((i) => same(i.login, facts.login))
  );
}

/** The caution after the box's label, or "" when nothing speaks against the account. */
export function removeAccessWarning(facts: AccessFacts): string {
  if (facts.openInvitations?.some((i) => same(i.login, facts.login))) return REMOVE_MEMBER_TEXTS.notAccepted;
  if (facts.namedByOther) return REMOVE_MEMBER_TEXTS.namedByOther;
  if (!facts.invitedHere.some((l) => same(l, facts.login))) return REMOVE_MEMBER_TEXTS.notInvitedHere;
  return "";
}

/** The GitHub logins this computer invited into the space. */
export function invitedHere(spaceId: string): string[] {
  const stored = readJson<unknown>(STORAGE_KEYS.invited(spaceId), []);
  return Array.isArray(stored) ? stored.filter((l): l is string => typeof l === "string") : [];
}

/** Adds a login to the ones this computer invited into the space (once, in any case). */
export function rememberInvited(spaceId: string, login: string): void {
  const known = invitedHere(spaceId);
  if (login === "" || known.some((l) => same(l, login))) return;
  writeJson(STORAGE_KEYS.invited(spaceId), [...known, login]);
}
