// A note written from a conversation, read at once: no skim, one deep read
// over all its pages, its links connected and its nodes filed and embedded.
import { bridgeDb } from "../../../foundation/data";
import { docReadUnits } from "../../../foundation/native";
import { ensureEmbeddings } from "../../../foundation/shell/start/embeddingCatchup";
import { resolveDocumentLinks } from "../../links";
import { resolveCanonicalKey } from "../../teaching/canonicalKey";
import { currentTaughtVersion } from "../../teaching/ledger";
import { collapse, cut } from "../../text";
import { readDocument, updateDocument } from "./documentRows";
import { JobRecord } from "./jobRecord";
import { failJob, finishedCoverage, ReadingCost, ReadRanges } from "./pipelineContext";
import { rangeIsRead } from "./readingState";
import { readDocumentSection } from "./readDocumentSection";
import type { DocUnits, ExtractionResult, PipelineCallbacks } from "./types";

export interface FastIngestRun extends PipelineCallbacks {
  documentId: string;
  filePath: string;
  title: string;
  orgId: string;
  userId: string | null;
  equipmentKey: string;
}

/** How a teaching feature files a note's line into the machine model; set by that feature. */
let propagateNote: (orgId: string, equipmentKey: string, line: string, documentId: string) => Promise<void> | void = () => {};

export function setNotePropagation(fn: typeof propagateNote | null): void {
  propagateNote = fn ?? (() => {});
}

const log = (message: string, e?: unknown) => console.warn(`[fastIngest] ${message}`, e ?? "");

export async function runFastIngestPipeline(run: FastIngestRun): Promise<ExtractionResult> {
  const { documentId, orgId } = run;
  const cost = new ReadingCost();
  const job = await JobRecord.start(orgId, documentId, run.userId, run.onProgress);
  try {
    await job.step("Reading the note", 8);
    const units = (await docReadUnits(run.filePath)) as DocUnits;
    if (units.units.length === 0) throw new Error("The note is empty");
    const pages = units.total_units || units.units.length;
    const key = await resolveCanonicalKey(orgId, run.equipmentKey).catch(() => run.equipmentKey);
    const taughtVersion = await currentTaughtVersion(orgId, key).catch(() => 0);
    await updateDocument(documentId, { equipment_key: run.equipmentKey, page_count: pages, doc_kind: "note" });
    const stored = await readDocument(documentId);
    let nodes = 0;
    if (rangeIsRead(stored?.deepReadRanges, 1, pages)) {
      await job.step("Knowledge already extracted; reconnecting", 40);
      const row = await bridgeDb
        .selectFrom("kb_nodes")
        .select((eb) => eb.fn.countAll<number>().as("n"))
        .where("document_id", "=", documentId)
        .where("status", "<>", "archived")
        .executeTakeFirst();
      nodes = Number(row?.n ?? 0);
    } else {
      await job.step("Extracting knowledge", 25);
      const ranges = new ReadRanges(documentId, pages, stored?.deepReadRanges ?? [], "[fastIngest]");
      const r = await readDocumentSection({
        section: { title: run.title, page_start: 1, page_end: pages, kind: "other" },
        units: units.units, docKind: "note", filePath: run.filePath,
        identity: { doc_type: "engineer notes (recorded from a Zelt conversation)", equipment_key: run.equipmentKey },
        documentId, orgId, sendDocumentId: true, taughtVersion, teachingKey: key, scopeLine: "", onCost: cost.add,
        onBatch: (first, last) => void ranges.add(first, last),
      });
      await ranges.settled();
      nodes = r.nodesAdded;
    }
    await job.step("Connecting knowledge", 70);
    let links = 0;
    try {
      const r = await resolveDocumentLinks(documentId, orgId);
      links = r.resolvedPending + r.mentionLinks;
    } catch (e) {
      log("link resolution failed", e);
    }
    await job.step("Filing into the machine model", 82);
    const line = `${run.title}: ${cut(collapse(units.units[0].text), 160)}`;
    try {
      await propagateNote(orgId, run.equipmentKey, line, documentId);
    } catch (e) {
      log("filing failed", e);
    }
    finishedCoverage();
    await job.step("Indexing for search", 92);
    await ensureEmbeddings({ maxBatches: 50 }).catch((e) => log("embeddings failed", e));
    await updateDocument(documentId, {
      structure_map: { sections: [{ title: run.title, page_start: 1, page_end: pages, kind: "other" }], clarify_questions: [] },
      skim_summary: line,
      extraction_state: "deep",
      deep_read_ranges: [[1, pages]],
      status: "active",
    });
    await job.step("Done", 100);
    await job.complete(nodes, { total_usd: cost.total, duration_ms: cost.elapsed(), links_connected: links });
    return {
      jobId: job.id, nodesExtracted: nodes, linksConnected: links, docKind: "note", equipmentKey: run.equipmentKey, possibleDuplicateOf: null,
      skimSummary: line, clarifyQuestions: [], deepReadSections: [run.title], totalCostUsd: cost.total, durationMs: cost.elapsed(),
    };
  } catch (failure) {
    return failJob(job, documentId, failure);
  }
}
