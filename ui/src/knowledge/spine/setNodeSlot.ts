// A node placed into a slot (or taken out) by hand or by a tool. A place the
// user chose is marked, so that later filing knows to leave it.
import { bridgeDb, changeStamp, inSpace } from "../../foundation/data";
import { objectOf } from "../text";
import { invalidateCoverageCache } from "./coverageCache";
import { recomputeCoverage } from "./recomputeCoverage";

export interface NodePlacement {
  orgId: string;
  nodeId: string;
  slotId: string | null;
  /** "user" when the user placed it. */
  by: string;
  /** False: the caller recomputes coverage itself. */
  recompute?: boolean;
}

async function machineOfSlot(orgId: string, slotId: string): Promise<string | null> {
  const row = await bridgeDb
    .selectFrom("spine_slots")
    .select("equipment_key")
    .where("id", "=", slotId)
    .where("org_id", "=", orgId)
    .executeTakeFirst();
  return row ? (row.equipment_key ?? "") : null;
}

/** The machine keys whose trees the change touched. */
export async function setNodeSlot(p: NodePlacement): Promise<string[]> {
  const node = await bridgeDb
    .selectFrom("kb_nodes")
    .select(["id", "spine_slot_id", "metadata"])
    .where("id", "=", p.nodeId)
    .where((eb) => inSpace(eb, "org_id", p.orgId))
    .executeTakeFirst();
  if (!node) throw new Error("Node not found");
  const from = node.spine_slot_id ?? null;
  if (from === p.slotId) return [];
  const target = p.slotId === null ? null : await machineOfSlot(p.orgId, p.slotId);
  if (p.slotId !== null && target === null) throw new Error("Target slot not found");

  const { placed_by_user: _mark, ...rest } = objectOf(node.metadata);
  const metadata = p.by === "user" && p.slotId !== null ? { ...rest, placed_by_user: true } : rest;
  await bridgeDb
    .updateTable("kb_nodes")
    .set({ spine_slot_id: p.slotId, metadata, ...changeStamp() })
    .where("id", "=", p.nodeId)
    .execute();

  const source = from === null ? null : await machineOfSlot(p.orgId, from);
  const touched = [...new Set([source, target].filter((k): k is string => k !== null && k !== ""))];
  if (p.recompute !== false) {
    for (const key of touched) await recomputeCoverage(p.orgId, key);
    invalidateCoverageCache();
  }
  return touched;
}
