// The readings running in this window, one per document: their live state for
// the views, the start of a new reading or of a fast note, the resume of one
// left waiting or interrupted, and what start-up settles of the last run.
import { bridgeDb, currentActor } from "../../../foundation/data";
import { maybeAutoOpenChat } from "../../../foundation/shell/start/autoOpenChat";
import { readDocument, updateDocument } from "./documentRows";
import { readingStateOf } from "./readingState";
import { runExtractionPipelineV2 } from "./runExtractionPipelineV2";
import { runFastIngestPipeline } from "./runFastIngestPipeline";
import type { EarlyResult, ExtractionResult } from "./types";

export const ALREADY_READING = "This document is already being read";
export const INTERRUPTED_MESSAGE = "The app closed while reading";

export interface LiveExtraction {
  documentId: string;
  fileName: string;
  status: "running" | "done" | "failed";
  step: string;
  progress: number;
  early?: EarlyResult;
  result?: ExtractionResult;
  error?: string;
}

export interface StartRequest {
  documentId: string;
  filePath: string;
  fileName: string;
  description?: string | null;
  knownEquipmentKey?: string | null;
}

export interface FastStartRequest {
  documentId: string;
  filePath: string;
  fileName: string;
  title: string;
  equipmentKey: string;
}

const states = new Map<string, LiveExtraction>();
const subscribers = new Set<() => void>();
let version = 0;
let onSettled: () => Promise<void> | void = () => {};

function changed(): void {
  version++;
  for (const fn of [...subscribers]) {
    try {
      fn();
    } catch (e) {
      console.warn("[extractionV2] subscriber failed", e);
    }
  }
}

function set(documentId: string, patch: Partial<LiveExtraction>): void {
  const current = states.get(documentId);
  states.set(documentId, { ...(current as LiveExtraction), ...patch, documentId });
  changed();
}

const callbacks = (documentId: string) => ({
  onProgress: (step: string, progress: number) => set(documentId, { step, progress }),
  onEarly: (early: EarlyResult) => set(documentId, { early }),
});

async function settle(): Promise<void> {
  try {
    await onSettled();
  } catch (e) {
    console.warn("[extractionV2] settle hook failed", e);
  }
}

async function organisationOf(documentId: string): Promise<string> {
  const row = await bridgeDb.selectFrom("kb_documents").select("org_id").where("id", "=", documentId).executeTakeFirst();
  if (!row) throw new Error("Document not found");
  return row.org_id ?? "";
}

function refuseRunning(documentId: string): void {
  if (states.get(documentId)?.status === "running") throw new Error(ALREADY_READING);
}

/** Marks a new reading as running and finds its document's space; a document
 *  that cannot be found leaves no state behind. */
async function beginReading(documentId: string, fileName: string): Promise<string> {
  refuseRunning(documentId);
  set(documentId, { fileName, status: "running", step: "Starting", progress: 0, early: undefined, result: undefined, error: undefined });
  try {
    return await organisationOf(documentId);
  } catch (e) {
    states.delete(documentId);
    changed();
    throw e;
  }
}

async function track(documentId: string, work: () => Promise<ExtractionResult>, welcome: string | null): Promise<ExtractionResult> {
  try {
    const result = await work();
    set(documentId, { status: "done", result, progress: 100, step: "Done" });
    await settle();
    if (welcome !== null) await maybeAutoOpenChat(welcome);
    return result;
  } catch (failure) {
    set(documentId, { status: "failed", error: failure instanceof Error ? failure.message : String(failure) });
    await settle();
    throw failure;
  }
}

export const extractionManager = {
  async start(req: StartRequest): Promise<ExtractionResult> {
    const orgId = await beginReading(req.documentId, req.fileName);
    return track(
      req.documentId,
      () =>
        runExtractionPipelineV2({
          documentId: req.documentId, filePath: req.filePath, fileName: req.fileName, orgId, userId: currentActor(),
          description: req.description ?? null, knownEquipmentKey: req.knownEquipmentKey ?? null, ...callbacks(req.documentId),
        }),
      orgId,
    );
  },

  async startFast(req: FastStartRequest): Promise<ExtractionResult> {
    const orgId = await beginReading(req.documentId, req.fileName);
    return track(
      req.documentId,
      () =>
        runFastIngestPipeline({
          documentId: req.documentId, filePath: req.filePath, title: req.title, orgId, userId: currentActor(), equipmentKey: req.equipmentKey,
          ...callbacks(req.documentId),
        }),
      null,
    );
  },

  async resume(documentId: string): Promise<ExtractionResult> {
    refuseRunning(documentId);
    set(documentId, { fileName: states.get(documentId)?.fileName ?? "", status: "running", step: "Resuming", progress: 0, error: undefined, result: undefined });
    const doc = await readDocument(documentId).catch(() => null);
    if (!doc) {
      states.delete(documentId);
      changed();
      throw new Error("Document not found");
    }
    set(documentId, { fileName: doc.fileName });
    if (doc.docKind === "note" && doc.equipmentKey) {
      const equipmentKey = doc.equipmentKey;
      return track(
        documentId,
        () => runFastIngestPipeline({ documentId, filePath: doc.filePath, title: doc.fileName, orgId: doc.orgId, userId: currentActor(), equipmentKey, ...callbacks(documentId) }),
        null,
      );
    }
    return track(
      documentId,
      () =>
        runExtractionPipelineV2({
          documentId, filePath: doc.filePath, fileName: doc.fileName, orgId: doc.orgId, userId: currentActor(), resume: true,
          knownEquipmentKey: doc.equipmentKey, description: doc.structureMap?.user_context ?? null, ...callbacks(documentId),
        }),
      null,
    );
  },

  /** Start-up: readings the last run left "processing" did not end; fully read partial documents are "deep". */
  async markInterrupted(): Promise<void> {
    try {
      await bridgeDb.updateTable("kb_extraction_jobs").set({ status: "interrupted", error_message: INTERRUPTED_MESSAGE }).where("status", "=", "processing").execute();
      const partial = await bridgeDb.selectFrom("kb_documents").select(["id", "page_count", "deep_read_ranges"]).where("extraction_state", "=", "partial").execute();
      for (const d of partial)
        if (readingStateOf(d.deep_read_ranges ?? [], d.page_count ?? 0) === "deep") await updateDocument(d.id, { extraction_state: "deep" });
    } catch (e) {
      console.warn("[extractionV2] marking interrupted readings failed", e);
    }
  },

  isRunning: (documentId: string): boolean => states.get(documentId)?.status === "running",
  get: (documentId: string): LiveExtraction | undefined => states.get(documentId),

  /** Forgets a finished reading's state. */
  clear(documentId: string): void {
    const s = states.get(documentId);
    if (!s || s.status === "running") return;
    states.delete(documentId);
    changed();
  },

  subscribe(fn: () => void): () => void {
    subscribers.add(fn);
    return () => subscribers.delete(fn);
  },

  setOnSettled(fn: (() => Promise<void> | void) | null): void {
    onSettled = fn ?? (() => {});
  },

  /** The change counter. */
  version: (): number => version,
};

/** Tests start from an empty manager. */
export function resetExtractionManagerForTests(): void {
  states.clear();
  subscribers.clear();
  onSettled = () => {};
  version = 0;
}
