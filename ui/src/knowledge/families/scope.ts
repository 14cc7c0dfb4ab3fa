// A machine's family: the registry gives each machine at most one parent (the
// product line), and knowledge reaches across a family through these scopes.
import { bridgeDb, newId, nowIso, runStatementBatch, statementOf } from "../../foundation/data";

async function parentOf(orgId: string, key: string): Promise<string | null> {
  const row = await bridgeDb
    .selectFrom("equipment_registry")
    .select("parent_key")
    .where("org_id", "=", orgId)
    .where("equipment_key", "=", key)
    .executeTakeFirst();
  const parent = row?.parent_key?.trim();
  return parent ? parent : null;
}

async function childrenOf(orgId: string, parent: string): Promise<string[]> {
  const rows = await bridgeDb
    .selectFrom("equipment_registry")
    .select("equipment_key")
    .where("org_id", "=", orgId)
    .where("parent_key", "=", parent)
    .orderBy("equipment_key")
    .execute();
  return rows.map((r) => r.equipment_key ?? "").filter((k) => k !== "");
}

const distinct = (keys: readonly string[]): string[] => [...new Set(keys)];

/** The machine, its parent, and the machines whose parent it is; the machine alone when the registry cannot be read. */
export async function machineScopeKeys(orgId: string, key: string | null | undefined): Promise<string[]> {
  if (!key) return [];
  try {
    const parent = await parentOf(orgId, key);
    const children = await childrenOf(orgId, key);
    return distinct([key, ...(parent ? [parent] : []), ...children]);
  } catch (e) {
    console.warn("[families] scope keys could not be read; using the machine alone", e);
    return [key];
  }
}

/** The scope keys and the siblings (machines with the same parent); null without a key. */
export async function machineScope(orgId: string, key: string | null | undefined): Promise<Set<string> | null> {
  if (!key) return null;
  try {
    const parent = await parentOf(orgId, key);
    const children = await childrenOf(orgId, key);
    const siblings = parent ? await childrenOf(orgId, parent) : [];
    return new Set([key, ...(parent ? [parent] : []), ...children, ...siblings]);
  } catch (e) {
    console.warn("[families] machine scope could not be read; using the machine alone", e);
    return new Set([key]);
  }
}

export interface GenerationLink {
  orgId: string;
  familyKey: string;
  familyDisplayName: string;
  generationKey: string;
}

/** Registers the family machine when it is missing and makes it the generation's parent, together. */
export async function linkGenerationToFamily(link: GenerationLink): Promise<void> {
  const now = nowIso();
  await runStatementBatch([
    statementOf(
      bridgeDb
        .insertInto("equipment_registry")
        .values({
          id: newId(),
          org_id: link.orgId,
          equipment_key: link.familyKey,
          display_name: link.familyDisplayName,
          aliases: [],
          created_at: now,
          updated_at: now,
        })
        .onConflict((oc) => oc.columns(["org_id", "equipment_key"]).doNothing()),
    ),
    statementOf(
      bridgeDb
        .updateTable("equipment_registry")
        .set({ parent_key: link.familyKey, updated_at: now })
        .where("org_id", "=", link.orgId)
        .where("equipment_key", "=", link.generationKey),
    ),
  ]);
}
