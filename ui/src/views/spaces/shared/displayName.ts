// The name the user goes by in the current space: their own member entry
// there (the host-kept list's row when the space has one, else their active
// member row); in the personal space, or without a name there, the local login.
import { bridgeDb } from "../../../foundation/data";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";

const FALLBACK_NAME = "You";

async function memberName(spaceId: string, userId: string): Promise<string> {
  const space = await bridgeDb
    .selectFrom("organizations")
    .select(["host_members_at"])
    .where("id", "=", spaceId)
    .executeTakeFirst();
  if (space?.host_members_at) {
    const row = await bridgeDb
      .selectFrom("space_host_me as me")
      .innerJoin("space_host_members as m", (join) => join.onRef("m.space_id", "=", "me.space_id").onRef("m.login", "=", "me.login"))
      .select(["m.display_name as name"])
      .where("me.space_id", "=", spaceId)
      .where("me.user_id", "=", userId)
      .executeTakeFirst();
    return String(row?.name ?? "").trim();
  }
  const row = await bridgeDb
    .selectFrom("space_members")
    .select(["display_name"])
    .where("space_id", "=", spaceId)
    .where("user_id", "=", userId)
    .where("status", "=", "active")
    .executeTakeFirst();
  return String(row?.display_name ?? "").trim();
}

export async function refreshDisplayName(spaceId: string): Promise<void> {
  const { currentUser, personalOrgId } = useSpaceStore.getState();
  if (!currentUser) return;
  const name = spaceId === personalOrgId ? "" : await memberName(spaceId, currentUser.id);
  const now = useSpaceStore.getState();
  // A switch or sign-out while the row was read leaves the name to the next refresh.
  if (now.currentUser?.id !== currentUser.id || now.orgId !== spaceId) return;
  now.setDisplayName(name || now.localLogin || FALLBACK_NAME);
}
