// A picture as a document: one deep read of its single unit, the first
// figure's description as its summary, and the job done.
import { bridgeDb } from "../../../foundation/data";
import { cut } from "../../text";
import { updateDocument } from "./documentRows";
import type { JobRecord } from "./jobRecord";
import { finishedCoverage, type ReadingCost } from "./pipelineContext";
import { readDocumentSection } from "./readDocumentSection";
import type { DocUnits, ExtractionResult, PipelineCallbacks } from "./types";

interface ImageRead {
  run: PipelineCallbacks & { documentId: string; orgId: string; filePath: string; fileName: string; knownEquipmentKey?: string | null };
  job: JobRecord;
  cost: ReadingCost;
  units: DocUnits;
}

export async function readImageDocument({ run, job, cost, units }: ImageRead): Promise<ExtractionResult> {
  await job.step("Reading the image", 30);
  const unit = units.units[0];
  let nodes = 0;
  if (unit) {
    const r = await readDocumentSection({
      section: { title: run.fileName, page_start: unit.n, page_end: unit.n, kind: "other" },
      units: [unit], docKind: "screenshot", filePath: run.filePath, identity: null, documentId: run.documentId, orgId: run.orgId,
      sendDocumentId: true, taughtVersion: 0, teachingKey: run.knownEquipmentKey ?? null, scopeLine: "", onCost: cost.add,
    });
    nodes = r.nodesAdded;
  }
  const figure = await bridgeDb
    .selectFrom("kb_nodes")
    .select("content")
    .where("document_id", "=", run.documentId)
    .where("node_type", "=", "figure")
    .orderBy("created_at")
    .limit(1)
    .executeTakeFirst();
  const skimSummary = cut(figure?.content ?? "", 300);
  await updateDocument(run.documentId, {
    structure_map: { sections: [], clarify_questions: [], notable: [] },
    skim_summary: skimSummary,
    extraction_state: unit ? "deep" : "partial",
    deep_read_ranges: [[1, 1]],
    status: "active",
    equipment_key: run.knownEquipmentKey ?? null,
  });
  await job.step("Done", 100);
  await job.complete(nodes, { total_usd: cost.total, duration_ms: cost.elapsed(), links_connected: 0 });
  finishedCoverage();
  return {
    jobId: job.id, nodesExtracted: nodes, linksConnected: 0, docKind: "screenshot", equipmentKey: run.knownEquipmentKey ?? null,
    possibleDuplicateOf: null, skimSummary, clarifyQuestions: [], deepReadSections: [], totalCostUsd: cost.total, durationMs: cost.elapsed(),
  };
}
