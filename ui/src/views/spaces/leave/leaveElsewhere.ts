// The user's own leave made on another computer, as the import kept it: the
// team's repository says they left a team space that this computer still has
// them in. The window asks once per leave whether to leave here too; the
// answer is kept with the leave, so a later sync does not ask again.
import { bridgeDb } from "../../../foundation/data";

export interface LeaveElsewhere {
  spaceId: string;
  name: string;
  /** When the user left on the other computer, as that computer stamped it. */
  leftAt: string;
}

export const leaveElsewhereKeys = {
  all: ["leave-elsewhere"] as const,
  of: (userId: string) => ["leave-elsewhere", userId] as const,
};

/** The oldest leave not yet asked about, of a team space the user is still active in here; null when none. */
export async function openLeaveElsewhere(userId: string): Promise<LeaveElsewhere | null> {
  const row = await bridgeDb
    .selectFrom("space_leaves_elsewhere as q")
    .innerJoin("space_members as m", (j) => j.onRef("m.space_id", "=", "q.space_id").onRef("m.user_id", "=", "q.user_id"))
    .innerJoin("organizations as o", "o.id", "q.space_id")
    .select(["q.space_id as spaceId", "o.name as name", "q.left_at as leftAt"])
    .where("q.user_id", "=", userId)
    .where("q.answered_at", "is", null)
    .where("m.status", "=", "active")
    .where("o.kind", "=", "team")
    .orderBy("q.noticed_at")
    .limit(1)
    .executeTakeFirst();
  return row ? { spaceId: String(row.spaceId), name: String(row.name ?? ""), leftAt: String(row.leftAt ?? "") } : null;
}

/** Keeps that the user was asked about this leave, whatever they chose. */
export async function answerLeaveElsewhere(userId: string, leave: LeaveElsewhere, now = new Date()): Promise<void> {
  await bridgeDb
    .updateTable("space_leaves_elsewhere")
    .set({ answered_at: now.toISOString() })
    .where("space_id", "=", leave.spaceId)
    .where("user_id", "=", userId)
    .where("left_at", "=", leave.leftAt)
    .execute();
}
