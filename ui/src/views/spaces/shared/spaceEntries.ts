// The user's spaces with their roles: the personal space first, then the team
// spaces in which the user is an active member, by lower-cased name.
import { useQuery } from "@tanstack/react-query";

import { bridgeDb } from "../../../foundation/data";
import { useSpaceStore, type SpaceKind } from "../../../foundation/stores/spaceStore";

export type SpaceRole = "owner" | "member" | "reader";

export interface SpaceEntry {
  id: string;
  name: string;
  kind: SpaceKind;
  role: SpaceRole;
}

export const PERSONAL_SPACE_NAME = "Personal";

export const spaceEntryKeys = {
  all: ["space-entries"] as const,
  of: (userId: string) => ["space-entries", userId] as const,
};

const roleOf = (role: unknown): SpaceRole => (role === "owner" || role === "reader" ? role : "member");

export async function listUserSpaces(userId: string): Promise<SpaceEntry[]> {
  const rows = await bridgeDb
    .selectFrom("space_members as m")
    .innerJoin("organizations as o", "o.id", "m.space_id")
    .select(["o.id as id", "o.name as name", "m.role as role"])
    .where("m.user_id", "=", userId)
    .where("m.status", "=", "active")
    .where("o.kind", "=", "team")
    .execute();
  const teams = rows
    .map((r): SpaceEntry => ({ id: String(r.id), name: String(r.name ?? ""), kind: "team", role: roleOf(r.role) }))
    .sort((a, b) => {
      const x = a.name.toLowerCase();
      const y = b.name.toLowerCase();
      return x < y ? -1 : x > y ? 1 : 0;
    });
  return [{ id: userId, name: PERSONAL_SPACE_NAME, kind: "personal", role: "owner" }, ...teams];
}

/** The signed-in user's spaces; undefined while they are read. */
export function useUserSpaces(): SpaceEntry[] | undefined {
  const userId = useSpaceStore((s) => s.currentUserId);
  const { data } = useQuery({
    queryKey: spaceEntryKeys.of(userId),
    queryFn: () => listUserSpaces(userId),
    enabled: userId !== "",
  });
  return data;
}

/** The user's role in the space, or null while the entries are read or when it is not among them. */
export function useSpaceRole(spaceId: string): SpaceRole | null {
  const entries = useUserSpaces();
  return entries?.find((e) => e.id === spaceId)?.role ?? null;
}
