// A machine's coverage from what is filed: a slot with a node read from a
// page is documented, one with any node a stub. Coverage only ever rises
// here; the user alone lowers it.
import { bridgeDb } from "../../foundation/data";
import { chunks } from "../text";
import { applySpineOps, type SpineChangeResult } from "./applySpineOps";
import { rootOf } from "./filingRules";
import { listSpine } from "./spineSlots";
import { coverageRank, higherCoverage, type SpineOp, type SpineSlot } from "./spineOps";

export async function recomputeCoverage(orgId: string, equipmentKey: string): Promise<SpineChangeResult> {
  const slots = await listSpine(orgId, equipmentKey);
  if (slots.length === 0) return { applied: 0, rejected: 0, rejectionReasons: [] };
  const byId = new Map<string, SpineSlot>(slots.map((s) => [s.id, s]));
  const computed = new Map<string, string>(slots.map((s) => [s.id, "empty"]));
  for (const ids of chunks([...byId.keys()], 400)) {
    const rows = await bridgeDb
      .selectFrom("kb_nodes")
      .select(["spine_slot_id", "source_page_start", "source_page_end"])
      .where("spine_slot_id", "in", ids)
      .where("merged_into", "is", null)
      .execute();
    for (const r of rows) {
      const id = r.spine_slot_id ?? "";
      const level = r.source_page_start !== null || r.source_page_end !== null ? "documented" : "stub";
      computed.set(id, higherCoverage(computed.get(id) ?? "empty", level));
    }
  }
  for (const slot of slots) {
    const root = rootOf(slot, byId);
    computed.set(root.id, higherCoverage(computed.get(root.id) ?? "empty", computed.get(slot.id) ?? "empty"));
  }
  const ops: SpineOp[] = slots
    .filter((s) => coverageRank(computed.get(s.id)) > coverageRank(s.coverage))
    .map((s) => ({ type: "update_coverage", slotId: s.id, coverage: computed.get(s.id)! }));
  if (ops.length === 0) return { applied: 0, rejected: 0, rejectionReasons: [] };
  return applySpineOps({ orgId, equipmentKey, ops, source: "attach" });
}
