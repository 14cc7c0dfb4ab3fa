// Storing a merged text on an area's row: coverage statements stripped, the
// text within the area's cap, and the row's queue emptied. A root's text goes
// through saveMergedIndex, which may shed its overflow into an area.
import { AREA_HARD_CAP_CHARS } from "./budgets";
import { stripReadingCoverage } from "./coverage/stripReadingCoverage";
import type { IndexRow } from "./indexRows";
import { trimToAreaCap } from "./overflow";
import { updateIndexRow } from "./rowWrites";

/** Answers false when the row changed since it was read: its queue then still holds what was merged. */
export async function saveMergedArea(row: IndexRow, text: string): Promise<boolean> {
  const content = trimToAreaCap(stripReadingCoverage(text, row.pinned_sections), AREA_HARD_CAP_CHARS, "head");
  return updateIndexRow(row, { content_md: content, stale: 0, pending_additions_md: "" });
}
