// The stored profiles of a space: the list, which one applies, and the
// writes of the Workflow page. Every change forgets the space's cached
// reading guide, which is read from the active shared profile.
import { bridgeDb, inSpace, invalidateReadingGuide, newId, nowIso, runStatementBatch, statementOf } from "../foundation/data";
import { parseProfileRow, type StoredProfileRow } from "./parseProfile";
import { DEFAULT_PROFILE, type ProfileRow, type ProfileScope, type WorkflowProfile } from "./profile";

/** The parsed profiles of the space, oldest first; rows that are not profiles are skipped. */
export async function listProfiles(space: string): Promise<ProfileRow[]> {
  const rows = await bridgeDb
    .selectFrom("workflow_profiles")
    .selectAll()
    .where((eb) => inSpace(eb, "org_id", space))
    .orderBy("created_at")
    .orderBy("id")
    .execute();
  return rows.flatMap((row) => parseProfileRow(row as StoredProfileRow) ?? []);
}

/** The user's own active profile, else the space's active shared one, else the default. */
export function activeProfile(rows: readonly ProfileRow[], user: string): ProfileRow {
  return (
    rows.find((r) => r.isActive && r.scope === "user" && r.ownerUserId === user) ??
    rows.find((r) => r.isActive && r.scope === "org") ??
    DEFAULT_PROFILE
  );
}

export interface ProfileToSave {
  /** Null for a new profile. */
  id: string | null;
  space: string;
  scope: ProfileScope;
  /** The owner of a personal profile. */
  user: string;
  name: string;
  profile: WorkflowProfile;
}

/** Stores the profile and answers its id; a new one starts inactive. */
export async function saveProfile(row: ProfileToSave): Promise<string> {
  const now = nowIso();
  let id = row.id;
  if (id === null) {
    id = newId();
    await bridgeDb
      .insertInto("workflow_profiles")
      .values({
        id,
        org_id: row.space,
        scope: row.scope,
        owner_user_id: row.scope === "user" ? row.user : null,
        name: row.name,
        profile_json: row.profile,
        is_active: 0,
        created_at: now,
        updated_at: now,
      })
      .execute();
  } else {
    await bridgeDb
      .updateTable("workflow_profiles")
      .set({ name: row.name, profile_json: row.profile, updated_at: now })
      .where("id", "=", id)
      .execute();
  }
  invalidateReadingGuide(row.space);
  return id;
}

/**
 * Makes `id` the one active profile of its scope, or none with null. Both
 * writes go in one transaction: were the second to fail alone, the scope
 * would be left with no active profile and the default would apply unseen.
 */
export async function activateProfile(space: string, scope: ProfileScope, user: string, id: string | null): Promise<void> {
  let off = bridgeDb
    .updateTable("workflow_profiles")
    .set({ is_active: 0 })
    .where((eb) => inSpace(eb, "org_id", space))
    .where("scope", "=", scope)
    .where("is_active", "!=", 0);
  if (scope === "user") off = off.where("owner_user_id", "=", user);
  const statements = [statementOf(off)];
  if (id !== null) {
    statements.push(
      statementOf(bridgeDb.updateTable("workflow_profiles").set({ is_active: 1, updated_at: nowIso() }).where("id", "=", id)),
    );
  }
  await runStatementBatch(statements);
  invalidateReadingGuide(space);
}

export async function deleteProfile(id: string, space: string): Promise<void> {
  await bridgeDb.deleteFrom("workflow_profiles").where("id", "=", id).execute();
  // The deleted profile may have been the one the guide came from.
  invalidateReadingGuide(space);
}
