// The machine model as the sidebar draws it: the anatomy tree's slots under
// their domains with their nodes, the node counts with descendants, the
// choices of where a slot or a node may go, and the operations each edit sends.
import type { SpineOp, SpineSlot } from "../../../knowledge/spine";
import { slotPath } from "../../../knowledge/spine";

export interface ModelNode {
  id: string;
  title: string;
  nodeType: string;
  slotId: string | null;
  verified: boolean;
  confidence: number | null;
}

export interface SlotView {
  slot: SpineSlot;
  depth: number;
  children: SlotView[];
  nodes: ModelNode[];
  /** The nodes of the slot and of every slot below it. */
  count: number;
}

export interface MachineTree {
  roots: SlotView[];
  unfiled: ModelNode[];
  byId: ReadonlyMap<string, SpineSlot>;
}

export const isDomain = (slot: Pick<SpineSlot, "kind">): boolean => slot.kind === "domain";

export function buildMachineTree(slots: readonly SpineSlot[], nodes: readonly ModelNode[]): MachineTree {
  const byId = new Map(slots.map((s) => [s.id, s]));
  const childrenOf = new Map<string, SpineSlot[]>();
  for (const s of slots) {
    if (isDomain(s) || !s.parentId || !byId.has(s.parentId)) continue;
    const list = childrenOf.get(s.parentId) ?? [];
    list.push(s);
    childrenOf.set(s.parentId, list);
  }
  const nodesOf = new Map<string, ModelNode[]>();
  for (const n of nodes) {
    if (!n.slotId || !byId.has(n.slotId)) continue;
    const list = nodesOf.get(n.slotId) ?? [];
    list.push(n);
    nodesOf.set(n.slotId, list);
  }
  // A tree that loops is drawn once: a slot already placed is not placed again.
  const placed = new Set<string>();
  const view = (slot: SpineSlot, depth: number): SlotView => {
    placed.add(slot.id);
    const children = (childrenOf.get(slot.id) ?? []).filter((c) => !placed.has(c.id)).map((c) => view(c, depth + 1));
    const own = nodesOf.get(slot.id) ?? [];
    return { slot, depth, children, nodes: own, count: own.length + children.reduce((sum, c) => sum + c.count, 0) };
  };
  const roots = slots.filter(isDomain).map((d) => view(d, 0));
  return { roots, unfiled: nodes.filter((n) => !n.slotId), byId };
}

/** The slot's descendants, by id. */
export function descendantsOf(slotId: string, slots: readonly SpineSlot[]): Set<string> {
  const below = new Set<string>();
  let frontier = [slotId];
  while (frontier.length > 0) {
    const next = slots.filter((s) => s.parentId !== null && frontier.includes(s.parentId) && !below.has(s.id) && s.id !== slotId).map((s) => s.id);
    next.forEach((id) => below.add(id));
    frontier = next;
  }
  return below;
}

export interface SlotChoice {
  id: string;
  label: string;
}

/** The slots as the tree shows them: each domain, then what lies under it, depth first; slots outside every domain last. */
export function inTreeOrder(slots: readonly SpineSlot[]): SpineSlot[] {
  const out: SpineSlot[] = [];
  const seen = new Set<string>();
  const visit = (s: SpineSlot) => {
    if (seen.has(s.id)) return;
    seen.add(s.id);
    out.push(s);
    for (const child of slots) if (child.parentId === s.id && !isDomain(child)) visit(child);
  };
  slots.filter(isDomain).forEach(visit);
  slots.forEach(visit);
  return out;
}

/** The slots that `keep` keeps, in tree order, each by its path. */
function choicesOf(slots: readonly SpineSlot[], keep: (s: SpineSlot) => boolean): SlotChoice[] {
  const byId = new Map(slots.map((s) => [s.id, s]));
  return inTreeOrder(slots)
    .filter(keep)
    .map((s) => ({ id: s.id, label: slotPath(s, byId) }));
}

/** Where a slot may move: under a domain or subsystem that is neither it, below it, nor its parent now. Domains stay. */
export function moveChoices(slot: SpineSlot, slots: readonly SpineSlot[]): SlotChoice[] {
  if (isDomain(slot)) return [];
  const below = descendantsOf(slot.id, slots);
  return choicesOf(slots, (s) => s.id !== slot.id && !below.has(s.id) && (s.kind === "domain" || s.kind === "subsystem") && s.id !== slot.parentId);
}

/** Into which slot it may merge: any that is neither it nor below it, and not a domain. Domains never merge. */
export function mergeChoices(slot: SpineSlot, slots: readonly SpineSlot[]): SlotChoice[] {
  if (isDomain(slot)) return [];
  const below = descendantsOf(slot.id, slots);
  return choicesOf(slots, (s) => s.id !== slot.id && !below.has(s.id) && !isDomain(s));
}

/** Where a node may go: every other slot by its path, and out to Unfiled when it has one. */
export function nodeMoveChoices(node: ModelNode, slots: readonly SpineSlot[]): { slots: SlotChoice[]; unfiled: boolean } {
  return { slots: choicesOf(slots, (s) => s.id !== node.slotId), unfiled: node.slotId !== null };
}

export const renameOp = (slot: SpineSlot, typed: string): SpineOp | null => {
  const title = typed.trim();
  return title === "" || title === slot.title ? null : { type: "rename", slotId: slot.id, title };
};

export const addOp = (parent: SpineSlot, typed: string, id: string): SpineOp | null => {
  const title = typed.trim();
  if (title === "") return null;
  return { type: "add", id, parentId: parent.id, title, kind: isDomain(parent) ? "subsystem" : "component", origin: "user" };
};

export const moveOp = (slot: SpineSlot, newParentId: string): SpineOp => ({ type: "move", slotId: slot.id, newParentId });
export const mergeOp = (slot: SpineSlot, intoSlotId: string): SpineOp => ({ type: "merge", slotId: slot.id, intoSlotId });
export const removeOp = (slot: SpineSlot): SpineOp => ({ type: "remove", slotId: slot.id });
