// A page range read in depth on demand (the assistant's document tools,
// corrections), one run at a time per document; a range read already costs
// nothing unless forced.
import { serializeByKey } from "../../../foundation/async/serializeByKey";
import { docReadUnits } from "../../../foundation/native";
import { resolveCanonicalKey } from "../../teaching/canonicalKey";
import { currentTaughtVersion } from "../../teaching/ledger";
import { readDocument, updateDocument } from "./documentRows";
import { ReadingCost } from "./pipelineContext";
import { mergePageRanges, rangeIsRead, readingStateOf } from "./readingState";
import { readDocumentSection, type EnrichmentCounts } from "./readDocumentSection";
import type { DocUnits } from "./types";

export interface RegionRead {
  documentId: string;
  orgId: string;
  pageStart: number;
  pageEnd: number;
  sectionTitle?: string | null;
  force?: boolean;
}

export interface RegionResult {
  nodesAdded: number;
  cached: boolean;
  costUsd: number;
  statements?: EnrichmentCounts["statements"];
}

export function lazyDeepReadRegion(r: RegionRead): Promise<RegionResult> {
  return serializeByKey(`deep-read:${r.documentId}`, async () => {
    const doc = await readDocument(r.documentId);
    if (!doc) throw new Error(`Document not found: ${r.documentId}`);
    if (!r.force && rangeIsRead(doc.deepReadRanges, r.pageStart, r.pageEnd)) return { nodesAdded: 0, cached: true, costUsd: 0 };
    const units = (await docReadUnits(doc.filePath, r.pageStart, r.pageEnd)) as DocUnits;
    const cost = new ReadingCost();
    const key = doc.equipmentKey ? await resolveCanonicalKey(r.orgId, doc.equipmentKey).catch(() => doc.equipmentKey) : null;
    const result = await readDocumentSection({
      section: { title: r.sectionTitle || `Pages ${r.pageStart}-${r.pageEnd}`, page_start: r.pageStart, page_end: r.pageEnd, kind: "other" },
      units: units.units, docKind: doc.docKind ?? "manual", filePath: doc.filePath,
      identity: (doc.structureMap?.identity as Record<string, unknown> | undefined) ?? null,
      documentId: r.documentId, orgId: r.orgId, sendDocumentId: false,
      taughtVersion: key ? await currentTaughtVersion(r.orgId, key).catch(() => 0) : 0,
      teachingKey: key, scopeLine: "", unitsPerCall: 12, onCost: cost.add,
    });
    if (!rangeIsRead(doc.deepReadRanges, r.pageStart, r.pageEnd)) {
      const ranges = mergePageRanges([...doc.deepReadRanges, [r.pageStart, r.pageEnd]]).map((x) => [...x]);
      const state = readingStateOf(ranges, doc.pageCount);
      await updateDocument(r.documentId, { deep_read_ranges: ranges, extraction_state: state === "none" ? "partial" : state });
    }
    return { nodesAdded: result.nodesAdded, cached: false, costUsd: cost.total, statements: result.enrichment.statements };
  });
}
