// What the engineer taught reaches the machine model at once: its waiting
// nodes are filed, the taught line is merged into its index, and the pages
// the teaching concerns are read again under the new taught context. Each
// step stands alone, so one failing never undoes the teaching itself.
import { bridgeDb } from "../../foundation/data";
import { mergeTeachingIntoIndex } from "../index/mergeTeachingIntoIndex";
import { lazyDeepReadRegion } from "../reading/pipeline/lazyDeepReadRegion";
import { attachUnfiledNodes } from "../spine/attachUnfiledNodes";
import { invalidateCoverageCache } from "../spine/coverageCache";
import { resolveCanonicalKey } from "./canonicalKey";

/** A re-read covers the target's first page and at most 11 after it. */
export const RE_READ_MAX_PAGES = 12;
export const RE_READ_SECTION = "Re-read after correction";

export interface TeachingPropagation {
  orgId: string;
  equipmentKey: string | null | undefined;
  documentId?: string | null;
  indexLine: string;
  targetNodeId?: string | null;
}

export interface PropagationResult {
  refiled: number;
  indexUpdated: boolean;
  /** The first and last page read again, or null. */
  reReadPages: [number, number] | null;
}

const NOTHING: PropagationResult = { refiled: 0, indexUpdated: false, reReadPages: null };

/** The target's document and its pages (the first one alone when no last is stored), or null. */
async function pagesOf(nodeId: string): Promise<{ documentId: string; first: number; last: number } | null> {
  const node = await bridgeDb
    .selectFrom("kb_nodes")
    .select(["document_id", "source_page_start", "source_page_end"])
    .where("id", "=", nodeId)
    .executeTakeFirst();
  const first = node?.source_page_start;
  if (!node?.document_id || typeof first !== "number" || first < 1) return null;
  const end = typeof node.source_page_end === "number" && node.source_page_end >= first ? node.source_page_end : first;
  return { documentId: node.document_id, first, last: Math.min(end, first + RE_READ_MAX_PAGES - 1) };
}

export async function propagateTeaching(t: TeachingPropagation): Promise<PropagationResult> {
  if (!t.equipmentKey) return { ...NOTHING };
  const key = await resolveCanonicalKey(t.orgId, t.equipmentKey);
  const out: PropagationResult = { ...NOTHING };
  try {
    out.refiled = (await attachUnfiledNodes(t.orgId, key)).attached;
  } catch (e) {
    console.warn("[teaching] refile failed", e);
  }
  try {
    out.indexUpdated = await mergeTeachingIntoIndex(t.orgId, key, [t.indexLine]);
  } catch (e) {
    console.warn("[teaching] index merge failed", e);
  }
  if (t.targetNodeId) {
    try {
      const pages = await pagesOf(t.targetNodeId);
      if (pages) {
        await lazyDeepReadRegion({
          documentId: pages.documentId,
          orgId: t.orgId,
          pageStart: pages.first,
          pageEnd: pages.last,
          sectionTitle: RE_READ_SECTION,
          force: true,
        });
        out.reReadPages = [pages.first, pages.last];
      }
    } catch (e) {
      console.warn("[teaching] re-read failed", e);
    }
  }
  invalidateCoverageCache();
  return out;
}
