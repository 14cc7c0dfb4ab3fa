// Who wrote what in a team space: the active members' names by user id.
// Whoever wrote an entry and is not among them has left the space.
import { useQuery } from "@tanstack/react-query";

import { memberNames, spaceKeys } from "../spaces/spaceQueries";

/** The active members' names, read only in a team space (the personal space has one member). */
export function useMemberNames(spaceId: string, team: boolean) {
  return useQuery({ queryKey: spaceKeys.memberNames(spaceId), queryFn: () => memberNames(spaceId), enabled: team && spaceId !== "" });
}

export type Author = { kind: "own" } | { kind: "member"; name: string } | { kind: "former" } | { kind: "unknown" };

/** Who wrote an entry, as the current user sees it. */
export function authorOf(by: string | undefined, me: string, names: ReadonlyMap<string, string> | undefined): Author {
  if (!by) return { kind: "unknown" };
  if (by === me) return { kind: "own" };
  if (!names) return { kind: "unknown" };
  if (!names.has(by)) return { kind: "former" };
  const name = (names.get(by) ?? "").trim();
  return name ? { kind: "member", name } : { kind: "unknown" };
}
