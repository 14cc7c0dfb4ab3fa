// Storing a merged text on its row: coverage statements stripped, a root kept
// within its budget, an area within its cap, and the row's queue emptied.
import { stripReadingCoverage } from "./coverage/stripReadingCoverage";
import { isRoot, type IndexRow } from "./indexRows";
import { moveRootOverflow } from "./moveRootOverflow";
import { updateIndexRow } from "./rowWrites";
import { saveMergedArea } from "./saveMergedArea";

/** Answers false when the row changed since it was read: its queue then still holds what was merged. */
export async function saveMergedIndex(row: IndexRow, text: string): Promise<boolean> {
  if (!isRoot(row)) return saveMergedArea(row, text);
  const stripped = stripReadingCoverage(text, row.pinned_sections);
  const content = await moveRootOverflow(row.org_id, row.equipment_key, stripped, row.pinned_sections);
  return updateIndexRow(row, { content_md: content, stale: 0, pending_additions_md: "" });
}
