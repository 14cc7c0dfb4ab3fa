// Changing a machine's anatomy tree: the operations are checked against the
// tree as loaded, each accepted one lands in one batch (so a merge never
// leaves children moved while its slot still stands), and every operation,
// applied or refused, is logged.
import { bridgeDb, changeStamp, newId, nowIso, runStatementBatch, statementOf } from "../../foundation/data";
import type { DbStatement } from "../../foundation/native";
import { invalidateCoverageCache } from "./coverageCache";
import { listSpine } from "./spineSlots";
import type { SlotKind, SlotOrigin, SpineOp, SpineSlot, SpineSource } from "./spineOps";
import { stepSpineOp, treeOf, type SpineOpResult, type SpineTree } from "./validateSpineOps";

export interface SpineChange {
  orgId: string;
  equipmentKey: string;
  ops: readonly SpineOp[];
  source: SpineSource;
}

export interface SpineChangeResult {
  applied: number;
  rejected: number;
  rejectionReasons: string[];
}

interface Machine {
  orgId: string;
  equipmentKey: string;
}

const slotUpdate = (m: Machine, id: string, set: Record<string, unknown>) =>
  statementOf(
    bridgeDb
      .updateTable("spine_slots")
      .set({ ...set, updated_at: nowIso() })
      .where("id", "=", id)
      .where("org_id", "=", m.orgId)
      .where("equipment_key", "=", m.equipmentKey),
  );

const childrenTo = (m: Machine, from: string, to: string | null) =>
  statementOf(
    bridgeDb
      .updateTable("spine_slots")
      .set({ parent_id: to, updated_at: nowIso() })
      .where("parent_id", "=", from)
      .where("org_id", "=", m.orgId)
      .where("equipment_key", "=", m.equipmentKey),
  );

const nodesTo = (from: string, to: string | null) =>
  statementOf(bridgeDb.updateTable("kb_nodes").set({ spine_slot_id: to, ...changeStamp() }).where("spine_slot_id", "=", from));

const slotDelete = (m: Machine, id: string) =>
  statementOf(bridgeDb.deleteFrom("spine_slots").where("id", "=", id).where("org_id", "=", m.orgId).where("equipment_key", "=", m.equipmentKey));

/** The statements of an accepted operation; `before` is the slot as it was, `tree` the copy after the operation. */
function statementsOf(m: Machine, op: SpineOp, source: SpineSource, before: SpineSlot | undefined, tree: SpineTree): DbStatement[] {
  switch (op.type) {
    case "add": {
      const now = nowIso();
      return [
        statementOf(
          bridgeDb
            .insertInto("spine_slots")
            .values({
              id: op.id,
              org_id: m.orgId,
              equipment_key: m.equipmentKey,
              parent_id: op.kind === "domain" ? null : op.parentId,
              title: op.title.trim(),
              kind: op.kind as SlotKind,
              origin: op.origin as SlotOrigin,
              coverage: "empty",
              summary: null,
              sort_order: 0,
              created_at: now,
              updated_at: now,
            })
            .onConflict((oc) => oc.column("id").doNothing()),
        ),
      ];
    }
    case "rename":
      return [slotUpdate(m, op.slotId, { title: op.title.trim(), ...(source === "user" ? { origin: "user" } : {}) })];
    case "move":
      return [slotUpdate(m, op.slotId, { parent_id: op.newParentId })];
    case "merge":
      return [
        childrenTo(m, op.slotId, op.intoSlotId),
        nodesTo(op.slotId, op.intoSlotId),
        slotUpdate(m, op.intoSlotId, { coverage: tree.get(op.intoSlotId)!.coverage }),
        slotDelete(m, op.slotId),
      ];
    case "update_coverage":
      return [slotUpdate(m, op.slotId, { coverage: op.coverage })];
    case "update_summary":
      return [slotUpdate(m, op.slotId, { summary: op.summary })];
    case "remove":
      return [childrenTo(m, op.slotId, before?.parentId ?? null), nodesTo(op.slotId, null), slotDelete(m, op.slotId)];
  }
}

async function logResults(m: Machine, source: SpineSource, results: readonly SpineOpResult[]): Promise<void> {
  if (results.length === 0) return;
  try {
    const now = nowIso();
    await runStatementBatch(
      results.map((r) =>
        statementOf(
          bridgeDb.insertInto("spine_ops_log").values({
            id: newId(),
            org_id: m.orgId,
            equipment_key: m.equipmentKey,
            op: JSON.stringify(r.op),
            source,
            applied: r.applied,
            reject_reason: r.reason,
            created_at: now,
          }),
        ),
      ),
    );
  } catch (e) {
    console.warn("[spine] op log failed", e);
  }
}

export async function applySpineOps(change: SpineChange): Promise<SpineChangeResult> {
  const m: Machine = { orgId: change.orgId, equipmentKey: change.equipmentKey };
  const tree = treeOf(await listSpine(m.orgId, m.equipmentKey));
  const results: SpineOpResult[] = [];
  const out: SpineChangeResult = { applied: 0, rejected: 0, rejectionReasons: [] };
  try {
    for (const op of change.ops) {
      const found = "slotId" in op ? tree.get(op.slotId) : undefined;
      const before = found ? { ...found } : undefined;
      const reason = stepSpineOp(tree, op, change.source);
      if (reason !== null) {
        results.push({ op, applied: false, reason });
        out.rejected++;
        out.rejectionReasons.push(reason);
        continue;
      }
      await runStatementBatch(statementsOf(m, op, change.source, before, tree));
      results.push({ op, applied: true, reason: null });
      out.applied++;
    }
  } finally {
    await logResults(m, change.source, results);
    if (out.applied > 0) invalidateCoverageCache();
  }
  return out;
}
