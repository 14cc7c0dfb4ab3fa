// What the engineer taught goes into the machine's index: into the area it is
// plainly about, else the root; a failed merge queues it on that row.
import { collapse, cut } from "../text";
import { areaSlugOfRow, isArea, isRoot, loadIndexRows } from "./indexRows";
import { mergeIndex } from "./indexMerge";
import { normalizeIndexAreas } from "./normalizeIndexAreas";
import { rankAreasByOverlap } from "./overlap";
import { joinPending } from "./pending";
import { markIndexStale } from "./rowWrites";
import { saveMergedIndex } from "./saveMergedIndex";

export const TAUGHT_HEADING = "## Engineer taught (verified, trust over extracted text)";
const LINE_MAX = 300;
const SAMPLE_CHARS = 600;
const AREA_MIN_SCORE = 3;

/** Answers true when merged; false without a root or lines, or when the block was queued instead. */
export async function mergeTeachingIntoIndex(orgId: string, equipmentKey: string, lines: readonly string[]): Promise<boolean> {
  const taught = lines.map((l) => cut(collapse(l), LINE_MAX)).filter((l) => l !== "");
  if (taught.length === 0) return false;
  const rows = await loadIndexRows(orgId, equipmentKey);
  const root = rows.find(isRoot);
  if (!root) return false;

  const areas = rows.filter(isArea).map((row) => ({ slug: areaSlugOfRow(row), title: row.title, sample: row.content_md.slice(0, SAMPLE_CHARS), row }));
  const best = rankAreasByOverlap(taught.join("\n"), areas)[0];
  const target = best && best.score >= AREA_MIN_SCORE ? best.area.row : root;
  const block = [TAUGHT_HEADING, ...taught.map((l) => `- ${l}`)].join("\n");
  try {
    const merged = await mergeIndex({
      current_index_md: target.content_md,
      pinned_sections: target.pinned_sections,
      additions_md: joinPending(target.pending_additions_md, block),
    });
    if (!(await saveMergedIndex(target, merged.indexMd))) {
      await markIndexStale(target, block);
      return false;
    }
  } catch (e) {
    console.warn("[systemIndex] the taught lines could not be merged; queued as pending", e);
    await markIndexStale(target, block);
    return false;
  }
  try {
    await normalizeIndexAreas(orgId, equipmentKey);
  } catch (e) {
    console.warn(`[systemIndex] ${equipmentKey}: area upkeep after teaching failed`, e);
  }
  return true;
}
