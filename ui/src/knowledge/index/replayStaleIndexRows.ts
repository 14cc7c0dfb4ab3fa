// Rows left stale by a failed merge take their queued additions on the
// machine's next update.
import { loadIndexRows } from "./indexRows";
import { mergeIndex } from "./indexMerge";
import { updateIndexRow } from "./rowWrites";
import { saveMergedIndex } from "./saveMergedIndex";

/** Answers the cost; a row that fails again stays queued for the next time. */
export async function replayStaleIndexRows(orgId: string, equipmentKey: string, exceptId?: string | null): Promise<number> {
  let cost = 0;
  const rows = (await loadIndexRows(orgId, equipmentKey)).filter((r) => r.id !== exceptId && (r.stale === 1 || r.pending_additions_md.trim() !== ""));
  for (const row of rows) {
    try {
      if (row.pending_additions_md.trim() === "") {
        await updateIndexRow(row, { stale: 0 });
        continue;
      }
      const merged = await mergeIndex({
        current_index_md: row.content_md,
        pinned_sections: row.pinned_sections,
        additions_md: row.pending_additions_md,
      });
      cost += merged.cost;
      await saveMergedIndex(row, merged.indexMd);
    } catch (e) {
      console.warn(`[systemIndex] replay of ${row.index_key} for ${equipmentKey} failed; kept for the next update`, e);
    }
  }
  return cost;
}
