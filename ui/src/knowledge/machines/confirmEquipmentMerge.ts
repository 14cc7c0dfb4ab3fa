// Two registry rows found to be one machine: the duplicate's key becomes an
// alias of the machine that stays, and its ledger and documents move there in
// one transaction, so a failure leaves both machines as they were. Its index
// rows and anatomy tree follow, each step on its own.
import { bridgeDb, changeStamp, nowIso, runStatementBatch, statementOf } from "../../foundation/data";
import { absorbMachineIndexRows } from "../index";
import { attachUnfiledNodes, invalidateCoverageCache } from "../spine";
import { registeredMachines, withAlias } from "./registry";

export interface EquipmentMerge {
  orgId: string;
  duplicateKey: string;
  canonicalKey: string;
}

/** The duplicate's slots deleted and its nodes unfiled together, then the survivor's unfiled nodes filed by rule. */
async function dissolveDuplicateSpine(orgId: string, duplicateKey: string, canonicalKey: string): Promise<void> {
  const slots = await bridgeDb.selectFrom("spine_slots").select("id").where("org_id", "=", orgId).where("equipment_key", "=", duplicateKey).execute();
  const ids = slots.map((s) => s.id);
  if (ids.length > 0) {
    await runStatementBatch([
      statementOf(bridgeDb.updateTable("kb_nodes").set({ spine_slot_id: null, ...changeStamp() }).where("spine_slot_id", "in", ids)),
      statementOf(bridgeDb.deleteFrom("spine_slots").where("org_id", "=", orgId).where("equipment_key", "=", duplicateKey)),
    ]);
  }
  invalidateCoverageCache();
  const { attached } = await attachUnfiledNodes(orgId, canonicalKey);
  console.info(`[merge] duplicate spine dissolved: ${ids.length} slots, ${attached} nodes refiled`);
}

/** Rejects when the registry could not be changed; then nothing changed. */
export async function confirmEquipmentMerge(m: EquipmentMerge): Promise<void> {
  if (m.duplicateKey === m.canonicalKey) return;
  const machines = await registeredMachines(m.orgId);
  const canonical = machines.find((x) => x.equipmentKey === m.canonicalKey);
  if (!canonical) return;
  const duplicate = machines.find((x) => x.equipmentKey === m.duplicateKey);
  const now = nowIso();
  await runStatementBatch([
    statementOf(
      bridgeDb
        .updateTable("equipment_registry")
        .set({
          aliases: withAlias(canonical.aliases, m.duplicateKey),
          taught_version: Math.max(canonical.taughtVersion, duplicate?.taughtVersion ?? 0),
          updated_at: now,
        })
        .where("id", "=", canonical.id),
    ),
    statementOf(
      bridgeDb.updateTable("teaching_events").set({ equipment_key: m.canonicalKey }).where("org_id", "=", m.orgId).where("equipment_key", "=", m.duplicateKey),
    ),
    statementOf(
      bridgeDb
        .updateTable("kb_documents")
        .set({ equipment_key: m.canonicalKey, ...changeStamp() })
        .where("org_id", "=", m.orgId)
        .where("equipment_key", "=", m.duplicateKey),
    ),
    statementOf(bridgeDb.deleteFrom("equipment_registry").where("org_id", "=", m.orgId).where("equipment_key", "=", m.duplicateKey)),
  ]);
  try {
    await absorbMachineIndexRows(m.orgId, m.duplicateKey, m.canonicalKey);
  } catch (e) {
    console.warn("[merge] index rows could not be absorbed", e);
  }
  try {
    await dissolveDuplicateSpine(m.orgId, m.duplicateKey, m.canonicalKey);
  } catch (e) {
    console.warn("[merge] duplicate spine could not be dissolved", e);
  }
}

/** The two machines are different after all. */
export async function dismissEquipmentDuplicate(orgId: string, equipmentKey: string): Promise<void> {
  await bridgeDb
    .updateTable("equipment_registry")
    .set({ possible_duplicate_of: null, updated_at: nowIso() })
    .where("org_id", "=", orgId)
    .where("equipment_key", "=", equipmentKey)
    .execute();
}
