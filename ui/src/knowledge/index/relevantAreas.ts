// The index areas a question is about: every area of one machine (or of all
// the space's machines) ranked by the words it shares with the question, the
// best two that share enough, each cut to a length a prompt can carry. The
// chat's auto-attached areas and quick ask both read them.
import { slugOfKey } from "./budgets";
import { rankAreasByOverlap } from "./overlap";
import { listIndexAreas } from "./systemIndexes";

export const RELEVANT_AREA_MIN_SCORE = 3;
export const RELEVANT_AREAS_TAKEN = 2;
export const RELEVANT_AREA_CHARS = 2500;
const SAMPLE_CHARS = 600;

export interface RelevantArea {
  equipmentKey: string;
  /** The area's slug, as get_index_area takes it. */
  slug: string;
  title: string;
  /** The first 2,500 characters of the area. */
  text: string;
  score: number;
}

export async function relevantIndexAreas(orgId: string, question: string, equipmentKey?: string): Promise<RelevantArea[]> {
  const areas = (await listIndexAreas(orgId, equipmentKey || undefined)).map((row) => ({
    slug: `${row.equipment_key}::${slugOfKey(row.index_key)}`,
    title: row.title,
    sample: row.content_md.slice(0, SAMPLE_CHARS),
    row,
  }));
  return rankAreasByOverlap(question, areas)
    .filter((r) => r.score >= RELEVANT_AREA_MIN_SCORE)
    .slice(0, RELEVANT_AREAS_TAKEN)
    .map(({ area, score }) => ({
      equipmentKey: area.row.equipment_key,
      slug: slugOfKey(area.row.index_key),
      title: area.title,
      text: area.row.content_md.slice(0, RELEVANT_AREA_CHARS),
      score,
    }));
}
