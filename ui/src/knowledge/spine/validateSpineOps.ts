// The one check every change of an anatomy tree passes, in order over a
// working copy of the tree, so that later operations see earlier ones. It
// keeps what the user made out of reach of every other source.
import { coverageRank, higherCoverage, MAX_PARENT_STEPS, MAX_SLOTS, type SpineOp, type SpineSlot, type SpineSource } from "./spineOps";

export type SpineTree = Map<string, SpineSlot>;

export interface SpineOpResult {
  op: SpineOp;
  applied: boolean;
  reason: string | null;
}

export interface SpineValidation {
  accepted: SpineOp[];
  rejected: { op: SpineOp; reason: string }[];
  /** Every operation in its order, accepted or not. */
  results: SpineOpResult[];
}

export const treeOf = (slots: readonly SpineSlot[]): SpineTree => new Map(slots.map((s) => [s.id, { ...s }]));

const PROTECTED = "user-origin slot: needs user confirmation";

const isProtected = (slot: SpineSlot, source: SpineSource) => slot.origin === "user" && source !== "user";

const childrenOf = (tree: SpineTree, id: string): SpineSlot[] => [...tree.values()].filter((s) => s.parentId === id);

/** Whether `id` is `ancestor` or lies beneath it, following at most 64 parents. */
function isWithin(tree: SpineTree, id: string, ancestor: string): boolean {
  let at: string | null = id;
  for (let step = 0; at !== null && step <= MAX_PARENT_STEPS; step++) {
    if (at === ancestor) return true;
    at = tree.get(at)?.parentId ?? null;
  }
  return false;
}

/** The refusal of one operation against the tree as it stands, or null. */
function refusal(tree: SpineTree, op: SpineOp, source: SpineSource): string | null {
  switch (op.type) {
    case "add": {
      if (tree.size >= MAX_SLOTS) return "merge_required: slot cap reached";
      if (tree.has(op.id)) return "duplicate slot id";
      if (op.kind === "domain" && op.parentId) return "domains are roots (no parent)";
      if (op.kind !== "domain" && (!op.parentId || !tree.has(op.parentId))) return "parent does not exist";
      if ((op.title ?? "").trim() === "") return "empty title";
      return null;
    }
    case "rename": {
      const slot = tree.get(op.slotId);
      if (!slot) return "slot does not exist";
      if (isProtected(slot, source)) return PROTECTED;
      if ((op.title ?? "").trim() === "") return "empty title";
      return null;
    }
    case "move": {
      const slot = tree.get(op.slotId);
      if (!slot) return "slot does not exist";
      if (isProtected(slot, source)) return PROTECTED;
      if (slot.kind === "domain") return "domains cannot move";
      if (!op.newParentId || !tree.has(op.newParentId)) return "new parent does not exist";
      if (isWithin(tree, op.newParentId, slot.id)) return "move would create a cycle";
      return null;
    }
    case "merge": {
      const slot = tree.get(op.slotId);
      const into = tree.get(op.intoSlotId);
      if (!slot || !into) return "slot does not exist";
      if (slot.id === into.id) return "cannot merge a slot into itself";
      if (isProtected(slot, source)) return PROTECTED;
      if (slot.kind === "domain") return "domains cannot merge";
      if (isWithin(tree, into.id, slot.id)) return "cannot merge a slot into its own descendant";
      return null;
    }
    case "update_coverage": {
      const slot = tree.get(op.slotId);
      if (!slot) return "slot does not exist";
      if (op.coverage === "verified" && source !== "user") return "verified is a user action only";
      if (source !== "user" && coverageRank(op.coverage) < coverageRank(slot.coverage)) return "coverage is monotonic for non-user sources";
      return null;
    }
    case "update_summary":
      return tree.has(op.slotId) ? null : "slot does not exist";
    case "remove": {
      const slot = tree.get(op.slotId);
      if (!slot) return "slot does not exist";
      if (isProtected(slot, source)) return PROTECTED;
      if (slot.kind === "domain" && childrenOf(tree, slot.id).length > 0) return "domain still has subsystems: move or merge them first";
      return null;
    }
    default:
      return "unknown operation";
  }
}

/** An accepted operation's effect on the working copy. */
export function applyToTree(tree: SpineTree, op: SpineOp, source: SpineSource): void {
  switch (op.type) {
    case "add":
      tree.set(op.id, { id: op.id, parentId: op.kind === "domain" ? null : op.parentId, title: op.title.trim(), kind: op.kind, origin: op.origin, coverage: "empty", summary: null, sortOrder: 0 });
      return;
    case "rename": {
      const slot = tree.get(op.slotId)!;
      slot.title = op.title.trim();
      if (source === "user") slot.origin = "user";
      return;
    }
    case "move":
      tree.get(op.slotId)!.parentId = op.newParentId;
      return;
    case "merge": {
      const slot = tree.get(op.slotId)!;
      const into = tree.get(op.intoSlotId)!;
      into.coverage = higherCoverage(into.coverage, slot.coverage);
      for (const child of childrenOf(tree, slot.id)) child.parentId = into.id;
      tree.delete(slot.id);
      return;
    }
    case "update_coverage":
      tree.get(op.slotId)!.coverage = op.coverage;
      return;
    case "update_summary":
      tree.get(op.slotId)!.summary = op.summary;
      return;
    case "remove": {
      const slot = tree.get(op.slotId)!;
      for (const child of childrenOf(tree, slot.id)) child.parentId = slot.parentId;
      tree.delete(slot.id);
      return;
    }
  }
}

/**
 * Checks one operation against the tree and, when it passes, applies it to the
 * tree; the reason of a refusal, or null.
 */
export function stepSpineOp(tree: SpineTree, op: SpineOp, source: SpineSource): string | null {
  const reason = refusal(tree, op, source);
  if (reason === null) applyToTree(tree, op, source);
  return reason;
}

export function validateSpineOps(ops: readonly SpineOp[], slots: readonly SpineSlot[], source: SpineSource): SpineValidation {
  const tree = treeOf(slots);
  const out: SpineValidation = { accepted: [], rejected: [], results: [] };
  for (const op of ops) {
    const reason = stepSpineOp(tree, op, source);
    out.results.push({ op, applied: reason === null, reason });
    if (reason === null) out.accepted.push(op);
    else out.rejected.push({ op, reason });
  }
  return out;
}
