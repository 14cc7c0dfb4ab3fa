// Detail the root cannot carry goes into an area: a new area takes the text as
// it is; an existing one has it appended (overflow, no model) or merged by the
// model, and a failed merge queues the text on the area.
import { cut } from "../text";
import { AREA_HARD_CAP_CHARS, areaKey } from "./budgets";
import { areaSlug } from "./areaSlug";
import { stripReadingCoverage } from "./coverage/stripReadingCoverage";
import { loadIndexRowByKey, type IndexRow } from "./indexRows";
import { mergeIndex, type SpillEntry } from "./indexMerge";
import { joinPending } from "./pending";
import { trimToAreaCap } from "./overflow";
import { insertIndexRow, markIndexStale, updateIndexRow } from "./rowWrites";
import { saveMergedArea } from "./saveMergedArea";

const TITLE_MAX = 80;

export interface DisposeOptions {
  /** Appended without a model call, the tail kept. */
  direct?: boolean;
  documentId?: string;
}

export interface DisposedArea {
  slug: string;
  title: string;
  cost: number;
}

async function existingOrNew(orgId: string, equipmentKey: string, slug: string, title: string, content: string): Promise<IndexRow | "created"> {
  const key = areaKey(slug);
  const found = await loadIndexRowByKey(orgId, equipmentKey, key);
  if (found) return found;
  const made = await insertIndexRow({
    orgId,
    equipmentKey,
    indexKey: key,
    title,
    displayName: "",
    contentMd: trimToAreaCap(content, AREA_HARD_CAP_CHARS, "head"),
  });
  if (made) return "created";
  // Another writer made it meanwhile.
  const again = await loadIndexRowByKey(orgId, equipmentKey, key);
  if (!again) throw new Error(`The index area ${slug} could neither be made nor found`);
  return again;
}

/** Rejects only when the area can be neither read nor made; a failed merge is queued on the area instead. */
export async function disposeIntoArea(orgId: string, equipmentKey: string, spill: SpillEntry, options: DisposeOptions = {}): Promise<DisposedArea> {
  const slug = areaSlug(spill.area_slug.trim() || spill.title, equipmentKey);
  const title = cut(spill.title.trim() || slug, TITLE_MAX);
  const content = stripReadingCoverage(spill.content_md);
  const area = await existingOrNew(orgId, equipmentKey, slug, title, content);
  if (area === "created" || content.trim() === "") return { slug, title, cost: 0 };

  if (options.direct) {
    const joined = area.content_md.trim() === "" ? content : `${area.content_md}\n\n${content}`;
    const applied = await updateIndexRow(area, { content_md: trimToAreaCap(joined, AREA_HARD_CAP_CHARS, "tail") });
    if (!applied) await markIndexStale(area, content);
    return { slug, title, cost: 0 };
  }

  try {
    const merged = await mergeIndex({
      ...(options.documentId !== undefined ? { document_id: options.documentId } : {}),
      current_index_md: area.content_md,
      pinned_sections: area.pinned_sections,
      additions_md: joinPending(area.pending_additions_md, content),
    });
    if (!(await saveMergedArea(area, merged.indexMd))) await markIndexStale(area, content);
    return { slug, title, cost: merged.cost };
  } catch (e) {
    console.warn(`[systemIndex] area merge failed for ${slug}; queued as pending`, e);
    await markIndexStale(area, content);
    return { slug, title, cost: 0 };
  }
}
