// An owner's changes to a team space's members: a role, or a removal. The
// checks here guard the window's own buttons; every computer imports the
// member rows as they come, so they are no lock against a modified client.
import { bridgeDb, parseTimestamp, queryClient } from "../../../foundation/data";
import { MEMBER_TEXTS } from "../spaceTexts";
import { activeMemberRows } from "./memberEntries";

export type MemberChange = { ok: true } | { ok: false; reason: string };

/**
 * A member row's next `updated_at`: now, or one millisecond after the row's
 * previous stamp when this computer's clock is behind it, so the change
 * always wins the merge over what it replaces.
 */
export function nextMemberStamp(previous: string | null | undefined, now = Date.now()): string {
  const before = parseTimestamp(previous)?.getTime();
  return new Date(before === undefined ? now : Math.max(now, before + 1)).toISOString();
}

type Row = Awaited<ReturnType<typeof activeMemberRows>>[number];

interface Checked {
  target: Row;
  owners: number;
}

async function check(userId: string, spaceId: string, memberId: string, removing: boolean): Promise<Checked | string> {
  const rows = await activeMemberRows(spaceId);
  const caller = rows.find((r) => r.user_id === userId);
  if (caller?.role !== "owner") return MEMBER_TEXTS.notOwner;
  if (removing && memberId === userId) return MEMBER_TEXTS.notYourself;
  const target = rows.find((r) => r.user_id === memberId);
  if (!target) return MEMBER_TEXTS.notMember;
  return { target, owners: rows.filter((r) => r.role === "owner").length };
}

async function refreshMembers(): Promise<void> {
  await Promise.all(
    ["space-member-list", "space-members", "spaces"].map((family) => queryClient.invalidateQueries({ queryKey: [family] })),
  );
}

export async function setMemberRole(userId: string, spaceId: string, memberId: string, role: "owner" | "member"): Promise<MemberChange> {
  const checked = await check(userId, spaceId, memberId, false);
  if (typeof checked === "string") return { ok: false, reason: checked };
  if (checked.target.role === "owner" && role !== "owner" && checked.owners <= 1) return { ok: false, reason: MEMBER_TEXTS.lastOwner };
  await bridgeDb
    .updateTable("space_members")
    .set({ role, updated_at: nextMemberStamp(checked.target.updated_at) })
    .where("space_id", "=", spaceId)
    .where("user_id", "=", memberId)
    .execute();
  await refreshMembers();
  return { ok: true };
}

export async function removeMember(userId: string, spaceId: string, memberId: string): Promise<MemberChange> {
  const checked = await check(userId, spaceId, memberId, true);
  if (typeof checked === "string") return { ok: false, reason: checked };
  if (checked.target.role === "owner" && checked.owners <= 1) return { ok: false, reason: MEMBER_TEXTS.lastOwner };
  await bridgeDb
    .updateTable("space_members")
    .set({ status: "removed", updated_at: nextMemberStamp(checked.target.updated_at) })
    .where("space_id", "=", spaceId)
    .where("user_id", "=", memberId)
    .execute();
  await refreshMembers();
  return { ok: true };
}
