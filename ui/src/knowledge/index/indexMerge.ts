// The index-merge model call as the index steps use it: its answer read
// defensively (the model may leave fields out) and its cost.
import { callIndexMerge, type IndexMergeInput } from "../reading/calls";
import { objectOf, textOf } from "../text";

export interface SpillEntry {
  area_slug: string;
  title: string;
  content_md: string;
}

export interface MergedIndex {
  indexMd: string;
  spill: SpillEntry[];
  cost: number;
}

const SPILLS_TAKEN = 8;

export async function mergeIndex(input: IndexMergeInput): Promise<MergedIndex> {
  const { result, usage } = await callIndexMerge(input);
  // Storing it would wipe the row: treat it as a failed merge, whose additions are queued.
  if (textOf(result.index_md).trim() === "" && input.current_index_md.trim() !== "")
    throw new Error("The index merge answered an empty index; the current one is kept");
  const spill = (Array.isArray(result.spill) ? result.spill : [])
    .map((s) => objectOf(s))
    .filter((s) => typeof s.area_slug === "string" && typeof s.title === "string" && typeof s.content_md === "string")
    .slice(0, SPILLS_TAKEN)
    .map((s) => ({ area_slug: textOf(s.area_slug), title: textOf(s.title), content_md: textOf(s.content_md) }));
  return { indexMd: textOf(result.index_md), spill, cost: usage.cost_usd };
}

/** Failures the merge may get past with less to merge. */
export const isTooLargeFailure = (e: unknown): boolean => /too large|too dense|truncated/i.test(e instanceof Error ? e.message : String(e));
