// The anatomy tree's slots and the operations that change it.

export type SlotKind = "domain" | "subsystem" | "component" | "mechanism";
export type SlotOrigin = "prior" | "document" | "user";
export type Coverage = "empty" | "stub" | "documented" | "verified";
export type SpineSource = "bootstrap" | "patch" | "user" | "attach";

export interface SpineSlot {
  id: string;
  parentId: string | null;
  title: string;
  kind: string;
  origin: string;
  coverage: string;
  summary?: string | null;
  sortOrder?: number;
}

export type SpineOp =
  | { type: "add"; id: string; parentId: string | null; title: string; kind: string; origin: string }
  | { type: "rename"; slotId: string; title: string }
  | { type: "move"; slotId: string; newParentId: string | null }
  | { type: "merge"; slotId: string; intoSlotId: string }
  | { type: "update_coverage"; slotId: string; coverage: string }
  | { type: "update_summary"; slotId: string; summary: string }
  | { type: "remove"; slotId: string };

export const MAX_SLOTS = 200;
export const MAX_PARENT_STEPS = 64;

const COVERAGE_ORDER: readonly string[] = ["empty", "stub", "documented", "verified"];

/** 0 to 3; a value outside the four ranks below all of them. */
export const coverageRank = (coverage: string | null | undefined): number => COVERAGE_ORDER.indexOf(coverage ?? "");

export const higherCoverage = (a: string, b: string): string => (coverageRank(b) > coverageRank(a) ? b : a);

/** Equal sort order and title fall back to the id, so the order is stable. */
export function bySlotOrder(a: SpineSlot, b: SpineSlot): number {
  const order = (a.sortOrder ?? 0) - (b.sortOrder ?? 0);
  if (order !== 0) return order;
  if (a.title !== b.title) return a.title < b.title ? -1 : 1;
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}
