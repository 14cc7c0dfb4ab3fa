// Who is in a team space, as the members view shows it: the list the team's
// git host keeps when the space has one, else the space's own member rows.
import { bridgeDb } from "../../../foundation/data";
import type { SpaceRole } from "../shared";

export interface MemberEntry {
  /** The member's user id; a host-kept list names the others by their login. */
  userId: string;
  login: string;
  name: string;
  role: SpaceRole;
  /** The GitHub account the member's row names, when it names one. */
  github: string | null;
  joinedAt: string;
  me: boolean;
}

/** The state of a host-kept list; null when the space keeps its own. */
export interface HostListState {
  /** When the host last gave the list; empty when it never did. */
  at: string;
  /** The host refused the last read. */
  stale: boolean;
}

const ROLE_ORDER: Record<SpaceRole, number> = { owner: 0, member: 1, reader: 2 };

const asRole = (role: string | null | undefined): SpaceRole =>
  role === "owner" || role === "reader" ? role : "member";

/** By role, then name; members of one name by their exact id, so look-alikes keep their places. */
export function sortMembers(members: MemberEntry[]): MemberEntry[] {
  return members.sort(
    (a, b) =>
      ROLE_ORDER[a.role] - ROLE_ORDER[b.role] ||
      a.name.localeCompare(b.name, undefined, { sensitivity: "base" }) ||
      (a.userId < b.userId ? -1 : a.userId > b.userId ? 1 : 0),
  );
}

async function hostListTime(spaceId: string): Promise<{ at: string | null; stale: boolean } | null> {
  const org = await bridgeDb
    .selectFrom("organizations")
    .select(["host_members_at", "host_members_stale"])
    .where("id", "=", spaceId)
    .executeTakeFirst();
  return org ? { at: org.host_members_at ?? null, stale: Number(org.host_members_stale ?? 0) !== 0 } : null;
}

async function hostLoginOf(spaceId: string, userId: string): Promise<string | null> {
  const me = await bridgeDb
    .selectFrom("space_host_me")
    .select("login")
    .where("space_id", "=", spaceId)
    .where("user_id", "=", userId)
    .executeTakeFirst();
  return me?.login ?? null;
}

export async function hostListState(spaceId: string, userId: string): Promise<HostListState | null> {
  const list = await hostListTime(spaceId);
  if (list?.at) return { at: list.at, stale: list.stale };
  return (await hostLoginOf(spaceId, userId)) !== null ? { at: "", stale: true } : null;
}

/** The space's active member rows, whoever keeps the list. */
export async function activeMemberRows(spaceId: string) {
  return bridgeDb
    .selectFrom("space_members")
    .selectAll()
    .where("space_id", "=", spaceId)
    .where("status", "=", "active")
    .execute();
}

export async function listSpaceMembers(spaceId: string, userId: string): Promise<MemberEntry[]> {
  const list = await hostListTime(spaceId);
  if (list?.at) {
    const own = (await hostLoginOf(spaceId, userId))?.toLowerCase() ?? null;
    const rows = await bridgeDb.selectFrom("space_host_members").selectAll().where("space_id", "=", spaceId).execute();
    return sortMembers(
      rows.map((r) => {
        const login = r.login ?? "";
        const me = own !== null && login.toLowerCase() === own;
        return {
          userId: me ? userId : login,
          login,
          name: r.display_name ?? "",
          role: asRole(r.role),
          github: null,
          joinedAt: "",
          me,
        };
      }),
    );
  }
  const rows = await activeMemberRows(spaceId);
  return sortMembers(
    rows.map((r) => ({
      userId: r.user_id ?? "",
      login: r.github_login ?? "",
      name: r.display_name ?? "",
      role: asRole(r.role),
      github: r.github_login || null,
      joinedAt: r.joined_at ?? "",
      me: r.user_id === userId,
    })),
  );
}
