// Making and renaming the user's team spaces. A new space and its first owner
// are one change: a space without its owner row would be nobody's.
import { bridgeDb, newId, nowIso, queryClient, runStatementBatch, statementOf } from "../../../foundation/data";
import type { CurrentUser } from "../../../foundation/stores/spaceStore";
import { listUserSpaces, spaceEntryKeys, type SpaceEntry } from "../shared";
import { NAME_TEXTS, SIGN_IN_FIRST } from "../spaceTexts";
import { checkTeamSpaceName } from "./teamSpaceName";

export type SpaceWrite<T = void> = { ok: true; value: T } | { ok: false; reason: string };

const teamSpacesOf = async (userId: string) => (await listUserSpaces(userId)).filter((s) => s.kind === "team");

async function refreshSpaceEntries(): Promise<void> {
  await queryClient.invalidateQueries({ queryKey: spaceEntryKeys.all });
}

export async function createTeamSpace(user: CurrentUser | null, text: string): Promise<SpaceWrite<SpaceEntry>> {
  // The name is judged before the user, so a bad name reads the same signed in or not.
  const first = checkTeamSpaceName(text, []);
  if (!first.ok) return first;
  if (!user) return { ok: false, reason: SIGN_IN_FIRST };
  const checked = checkTeamSpaceName(text, await teamSpacesOf(user.id));
  if (!checked.ok) return checked;
  const id = newId();
  const now = nowIso();
  await runStatementBatch([
    statementOf(bridgeDb.insertInto("organizations").values({ id, name: checked.name, slug: id, kind: "team", created_at: now })),
    statementOf(
      bridgeDb.insertInto("space_members").values({
        space_id: id,
        user_id: user.id,
        role: "owner",
        display_name: user.name,
        status: "active",
        joined_at: now,
        updated_at: now,
      }),
    ),
  ]);
  await refreshSpaceEntries();
  return { ok: true, value: { id, name: checked.name, kind: "team", role: "owner" } };
}

export async function renameTeamSpace(userId: string, spaceId: string, text: string): Promise<SpaceWrite> {
  const teams = await teamSpacesOf(userId);
  const space = teams.find((s) => s.id === spaceId);
  const first = checkTeamSpaceName(text, []);
  if (!first.ok) return first;
  if (!space) return { ok: false, reason: NAME_TEXTS.notYours };
  if (space.role !== "owner") return { ok: false, reason: NAME_TEXTS.notOwner };
  const checked = checkTeamSpaceName(text, teams, spaceId);
  if (!checked.ok) return checked;
  await bridgeDb
    .updateTable("organizations")
    .set({ name: checked.name, name_changed_at: nowIso() })
    .where("id", "=", spaceId)
    .where("kind", "=", "team")
    .execute();
  await refreshSpaceEntries();
  return { ok: true, value: undefined };
}
