// Reading a machine's anatomy tree from the database.
import { bridgeDb } from "../../foundation/data";
import { bySlotOrder, type SpineSlot } from "./spineOps";

type SlotRow = {
  id: string;
  parent_id: string | null;
  title: string | null;
  kind: string | null;
  origin: string | null;
  coverage: string | null;
  summary: string | null;
  sort_order: number | null;
  equipment_key?: string | null;
};

export const slotOfRow = (r: SlotRow): SpineSlot => ({
  id: r.id,
  parentId: r.parent_id ?? null,
  title: r.title ?? "",
  kind: r.kind ?? "",
  origin: r.origin ?? "",
  coverage: r.coverage ?? "empty",
  summary: r.summary ?? null,
  sortOrder: r.sort_order ?? 0,
});

const SLOT_COLUMNS = ["id", "parent_id", "title", "kind", "origin", "coverage", "summary", "sort_order", "equipment_key"] as const;

/** The machine's slots by sort order, then title, then id. */
export async function listSpine(orgId: string, equipmentKey: string): Promise<SpineSlot[]> {
  const rows = await bridgeDb
    .selectFrom("spine_slots")
    .select([...SLOT_COLUMNS])
    .where("org_id", "=", orgId)
    .where("equipment_key", "=", equipmentKey)
    .execute();
  return rows.map(slotOfRow).sort(bySlotOrder);
}

export async function spineExists(orgId: string, equipmentKey: string): Promise<boolean> {
  const row = await bridgeDb
    .selectFrom("spine_slots")
    .select("id")
    .where("org_id", "=", orgId)
    .where("equipment_key", "=", equipmentKey)
    .limit(1)
    .executeTakeFirst();
  return row !== undefined;
}

export interface MachineSlot extends SpineSlot {
  equipmentKey: string;
}

/** Every slot of the organisation, each with its machine, in slot order. */
export async function organisationSlots(orgId: string): Promise<MachineSlot[]> {
  const rows = await bridgeDb.selectFrom("spine_slots").select([...SLOT_COLUMNS]).where("org_id", "=", orgId).execute();
  return rows.map((r) => ({ ...slotOfRow(r), equipmentKey: r.equipment_key ?? "" })).sort(bySlotOrder);
}
