// The machine's tree patched from what the reading found: the model proposes
// a few operations and summaries, the tree's own checks decide, then the
// waiting nodes are filed by rule.
import { bridgeDb, inSpace, newId } from "../../foundation/data";
import { callSpinePatch } from "../reading/calls";
import { applySpineOps, attachUnfiledNodes, listSpine, type SpineOp } from "../spine";
import { cut, textOf } from "../text";
import type { RunContext } from "./runContext";

const ENTITY_TYPES = ["component", "subsystem", "sw_module", "signal", "parameter", "defect_class", "procedure"];
const MAX_ENTITIES = 60;
const MAX_OPS = 10;
const MAX_SUMMARIES = 20;
const SUMMARY_CHARS = 400;
const ADDABLE_KINDS = new Set(["subsystem", "component", "mechanism"]);
const UNFILED_WORTH_A_PATCH = 10;

async function unfiledNodes(orgId: string) {
  return bridgeDb
    .selectFrom("kb_nodes")
    .select(["title", "node_type"])
    .where((eb) => inSpace(eb, "org_id", orgId))
    .where("merged_into", "is", null)
    .where("spine_slot_id", "is", null)
    .orderBy("created_at")
    .orderBy("id")
    .execute();
}

/** The model's operations as the tree takes them; incomplete or unknown ones are dropped. */
export function patchOps(result: Record<string, unknown>): SpineOp[] {
  const ops: SpineOp[] = [];
  const proposed = Array.isArray(result.ops) ? (result.ops as Record<string, unknown>[]).slice(0, MAX_OPS) : [];
  for (const p of proposed) {
    const slotId = textOf(p?.slot_id);
    switch (p?.op) {
      case "add": {
        const title = textOf(p.title).trim();
        const kind = textOf(p.kind);
        const parentId = textOf(p.parent_id);
        if (title !== "" && ADDABLE_KINDS.has(kind) && parentId !== "") ops.push({ type: "add", id: newId(), parentId, title, kind, origin: "document" });
        break;
      }
      case "move": {
        const newParentId = textOf(p.new_parent_id);
        if (slotId !== "" && newParentId !== "") ops.push({ type: "move", slotId, newParentId });
        break;
      }
      case "merge": {
        const intoSlotId = textOf(p.into_slot_id);
        if (slotId !== "" && intoSlotId !== "") ops.push({ type: "merge", slotId, intoSlotId });
        break;
      }
      case "update_coverage": {
        const coverage = textOf(p.coverage);
        if (slotId !== "" && coverage !== "") ops.push({ type: "update_coverage", slotId, coverage });
        break;
      }
    }
  }
  const summaries = Array.isArray(result.summaries) ? (result.summaries as Record<string, unknown>[]).slice(0, MAX_SUMMARIES) : [];
  for (const s of summaries) {
    const slotId = textOf(s?.slot_id);
    const summary = textOf(s?.summary).trim();
    if (slotId !== "" && summary !== "") ops.push({ type: "update_summary", slotId, summary: cut(summary, SUMMARY_CHARS) });
  }
  return ops;
}

async function patchSpine(ctx: RunContext): Promise<void> {
  const slots = await listSpine(ctx.orgId, ctx.equipmentKey);
  const unfiled = await unfiledNodes(ctx.orgId);
  const entities = unfiled
    .filter((n) => ENTITY_TYPES.includes(n.node_type ?? ""))
    .slice(0, MAX_ENTITIES)
    .map((n) => ({ title: n.title ?? "", type: n.node_type ?? "" }));
  if (entities.length === 0 && unfiled.length <= UNFILED_WORTH_A_PATCH) return;
  const answer = await ctx.budget.call(() =>
    callSpinePatch({
      spine: slots.map((s) => ({ id: s.id, title: s.title, kind: s.kind, parent_id: s.parentId, coverage: s.coverage, origin: s.origin })),
      new_entities: entities,
      unfiled_count: unfiled.length,
    }),
  );
  const ops = patchOps(answer.result);
  if (ops.length === 0) return;
  const applied = await applySpineOps({ orgId: ctx.orgId, equipmentKey: ctx.equipmentKey, ops, source: "patch" });
  ctx.stats.spineOpsApplied += applied.applied;
}

/** Runs only for a machine with a tree. */
export async function spinePhase(ctx: RunContext): Promise<void> {
  if ((await listSpine(ctx.orgId, ctx.equipmentKey)).length === 0) return;
  if (ctx.budget.left) {
    try {
      await patchSpine(ctx);
    } catch (e) {
      console.warn("[consolidation] spine patch failed (continuing)", e);
    }
  }
  await attachUnfiledNodes(ctx.orgId, ctx.equipmentKey);
}
