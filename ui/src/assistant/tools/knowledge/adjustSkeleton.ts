// adjust_skeleton: the engineer reshapes a machine's anatomy tree. The change
// is the user's own (it outranks anything a reading proposed) and is taught.
import { newId } from "../../../foundation/data";
import { machineComparable } from "../../../knowledge/machines";
import { applySpineOps, listSpine, type SpineOp, type SpineSlot } from "../../../knowledge/spine";
import { appendTeachingEvent } from "../../../knowledge/teaching";
import { toolFailure, toolSuccess } from "../results";
import type { ToolArguments, ToolContext, ToolResult } from "../types";
import { argText, indexArtifact } from "./toolArgs";
import { toolMachine } from "./toolMachine";

const TOOL = "adjust_skeleton";

const slotTitled = (slots: readonly SpineSlot[], title: string) => {
  const wanted = machineComparable(title);
  return wanted === "" ? undefined : slots.find((s) => machineComparable(s.title) === wanted);
};

/** The operation the call asks for, or its refusal. */
function operationOf(operation: string, title: string, detail: string, slots: readonly SpineSlot[]): SpineOp | string {
  const slot = slotTitled(slots, title);
  const other = detail ? slotTitled(slots, detail) : undefined;
  switch (operation) {
    case "add":
      if (detail && !other) return `No slot titled "${detail}" to add under`;
      return { type: "add", id: newId(), parentId: other?.id ?? null, title, kind: other ? "subsystem" : "domain", origin: "user" };
    case "rename":
      if (!slot) return `No slot titled "${title}"`;
      if (!detail) return "detail (the new title) is required for rename";
      return { type: "rename", slotId: slot.id, title: detail };
    case "merge":
      if (!slot || !other) return "Both slot_title and detail (surviving slot) must match existing slots";
      return { type: "merge", slotId: slot.id, intoSlotId: other.id };
    case "move":
      if (!slot) return `No slot titled "${title}"`;
      if (detail && !other) return `No slot titled "${detail}" to move under`;
      return { type: "move", slotId: slot.id, newParentId: other?.id ?? null };
    default:
      return `Unknown operation: ${operation}`;
  }
}

export async function adjustSkeleton(args: ToolArguments, context: ToolContext): Promise<ToolResult> {
  const operation = argText(args, "operation").toLowerCase();
  const title = argText(args, "slot_title");
  const detail = argText(args, "detail");
  if (!operation || !title) return toolFailure(TOOL, "operation and slot_title are required");
  const found = await toolMachine(context.orgId, argText(args, "equipment_key"), context.equipmentKey);
  if (!found.ok) return toolFailure(TOOL, found.refusal);
  const { equipmentKey, displayName } = found.machine;

  const op = operationOf(operation, title, detail, await listSpine(context.orgId, equipmentKey));
  if (typeof op === "string") return toolFailure(TOOL, op);
  const result = await applySpineOps({ orgId: context.orgId, equipmentKey, ops: [op], source: "user" });
  if (result.applied === 0) return toolFailure(TOOL, `Rejected: ${result.rejectionReasons[0] ?? "rejected by the skeleton rules"}`);

  await appendTeachingEvent({
    orgId: context.orgId,
    equipmentKey,
    kind: "skeleton",
    payload: { note: `${operation} ${title}${detail ? ` -> ${detail}` : ""}` },
    createdBy: context.userId,
  });
  return toolSuccess(TOOL, {
    applied: result.applied,
    machine: displayName,
    note: "The anatomy panel reflects this immediately.",
    artifacts: [indexArtifact(equipmentKey, displayName)],
  });
}

export async function checkAdjustSkeleton(args: ToolArguments, context: ToolContext): Promise<string | null> {
  const operation = argText(args, "operation").toLowerCase();
  if (!argText(args, "detail")) {
    if (operation === "rename") return "detail is required for rename (the new title).";
    if (operation === "merge") return "detail is required for merge (the surviving slot title).";
  }
  const found = await toolMachine(context.orgId, argText(args, "equipment_key"), context.equipmentKey);
  return found.ok ? null : found.refusal;
}
