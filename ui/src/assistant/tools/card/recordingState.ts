// Where a recording to the knowledge base stands: from the document's live
// reading in this window, else from its latest reading job row.
import { bridgeDb } from "../../../foundation/data";
import { stepGroup, type LiveExtraction } from "../../../knowledge/reading/pipeline";

export type RecordingPhase =
  | { kind: "running"; label: string; percent: number }
  | { kind: "failed" }
  | { kind: "done"; nodes: number; links: number }
  /** No reading of the document is known. */
  | { kind: "none" };

export interface ReadingJobRow {
  status: string;
  progress: number;
  step: string;
  nodes: number;
  links: number;
}

/** Job states of a reading that has not ended. */
const UNFINISHED = new Set(["queued", "processing", "classifying", "extracting", "storing", "waiting"]);
const DID_NOT_FINISH = new Set(["failed", "interrupted"]);

export const isUnfinishedJob = (row: ReadingJobRow | null | undefined): boolean => !!row && UNFINISHED.has(row.status);

function linksOf(actualCost: unknown): number {
  if (typeof actualCost !== "string" || actualCost === "") return 0;
  try {
    const cost = JSON.parse(actualCost) as { links_connected?: unknown };
    return typeof cost?.links_connected === "number" ? cost.links_connected : 0;
  } catch {
    return 0;
  }
}

export async function latestReadingJob(documentId: string): Promise<ReadingJobRow | null> {
  const row = await bridgeDb
    .selectFrom("kb_extraction_jobs")
    .select(["status", "progress", "current_section", "nodes_extracted", "actual_cost"])
    .where("document_id", "=", documentId)
    .orderBy("created_at", "desc")
    .limit(1)
    .executeTakeFirst();
  if (!row) return null;
  return {
    status: row.status ?? "",
    progress: typeof row.progress === "number" ? row.progress : 0,
    step: row.current_section ?? "",
    nodes: row.nodes_extracted ?? 0,
    links: linksOf(row.actual_cost),
  };
}

const stepLabel = (step: string) => (step.trim() ? stepGroup(step) : "Recording");

export function recordingPhase(live: LiveExtraction | undefined, row: ReadingJobRow | null | undefined): RecordingPhase {
  if (live) {
    if (live.status === "running") return { kind: "running", label: stepLabel(live.step), percent: Math.round(live.progress) };
    if (live.status === "failed") return { kind: "failed" };
    return { kind: "done", nodes: live.result?.nodesExtracted ?? 0, links: live.result?.linksConnected ?? 0 };
  }
  if (!row) return { kind: "none" };
  if (UNFINISHED.has(row.status)) return { kind: "running", label: stepLabel(row.step), percent: Math.round(row.progress * 100) };
  if (DID_NOT_FINISH.has(row.status)) return { kind: "failed" };
  return { kind: "done", nodes: row.nodes, links: row.links };
}

export const OWN_MODEL_NOTE = " Read with your own model; quality depends on it.";
export const DID_NOT_FINISH_TEXT = "Recording did not finish. Open the document to retry.";

/** The status line of a reading that is not running. */
export function recordedText(phase: RecordingPhase, answerStatus: string): string {
  if (phase.kind === "failed") return DID_NOT_FINISH_TEXT;
  const nodes = phase.kind === "done" ? phase.nodes : 0;
  const links = phase.kind === "done" ? phase.links : 0;
  if (answerStatus === "already_recorded" && nodes === 0) return "Recorded to the knowledge base · Already in the knowledge base";
  return `Recorded to the knowledge base · ${nodes} ${nodes === 1 ? "item" : "items"}${links > 0 ? `, ${links} links` : ""}`;
}

