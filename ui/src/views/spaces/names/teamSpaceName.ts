// The checks every team space name passes, whether it is new or renamed.
import { NAME_TEXTS } from "../spaceTexts";
import { normalizeSpaceName, sameSpaceName } from "./normalizeSpaceName";

export type NameCheck = { ok: true; name: string } | { ok: false; reason: string };

interface Named {
  id: string;
  name: string;
}

/**
 * The cleaned name, or why it cannot be a team space's: empty, "Personal" in
 * any case, or the name of another of the user's team spaces (`except` is the
 * space being renamed).
 */
export function checkTeamSpaceName(text: string, teamSpaces: readonly Named[], except?: string): NameCheck {
  const name = normalizeSpaceName(text);
  if (name === null) return { ok: false, reason: NAME_TEXTS.empty };
  if (sameSpaceName(name, "personal")) return { ok: false, reason: NAME_TEXTS.personal };
  if (teamSpaces.some((s) => s.id !== except && sameSpaceName(s.name, name))) return { ok: false, reason: NAME_TEXTS.taken(name) };
  return { ok: true, name };
}
