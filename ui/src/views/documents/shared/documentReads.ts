// The reads behind the document and machine views: a document row, its latest
// reading job, its knowledge, the space's documents and machines. Each read
// stands alone so the views' queries and their tests share it.
import { sql } from "kysely";

import { bridgeDb, inSpace, isPersonalSpace } from "../../../foundation/data";
import { parseStructureMap } from "../../../knowledge/reading/pipeline/documentRows";
import type { ClarifyQuestion, StructureMap } from "../../../knowledge/reading/pipeline/types";
import { objectOf } from "../../../knowledge/text";

const DOCUMENT_COLUMNS = [
  "id", "org_id", "filename", "original_name", "mime_type", "file_path", "file_size", "status", "document_type",
  "ai_classification_confidence", "doc_kind", "page_count", "structure_map", "skim_summary", "extraction_state",
  "deep_read_ranges", "equipment_key", "uploaded_by", "created_at",
] as const;

export interface DocumentRecord {
  id: string;
  orgId: string | null;
  filename: string;
  name: string;
  mimeType: string;
  filePath: string;
  fileSize: number;
  status: string;
  documentType: string | null;
  confidence: number | null;
  docKind: string | null;
  pageCount: number;
  structureMap: StructureMap | null;
  skimSummary: string | null;
  extractionState: string;
  deepReadRanges: unknown[];
  equipmentKey: string | null;
  uploadedBy: string | null;
  createdAt: string;
}

type DocumentColumns = { [K in (typeof DOCUMENT_COLUMNS)[number]]: unknown };

const text = (v: unknown): string => (typeof v === "string" ? v : "");
const textOrNull = (v: unknown): string | null => (typeof v === "string" && v !== "" ? v : null);
const numberOrNull = (v: unknown): number | null => (typeof v === "number" && Number.isFinite(v) ? v : null);

export function documentOf(r: DocumentColumns): DocumentRecord {
  return {
    id: text(r.id),
    orgId: textOrNull(r.org_id),
    filename: text(r.filename),
    name: text(r.original_name) || text(r.filename),
    mimeType: text(r.mime_type),
    filePath: text(r.file_path),
    fileSize: numberOrNull(r.file_size) ?? 0,
    status: text(r.status) || "uploaded",
    documentType: textOrNull(r.document_type),
    confidence: numberOrNull(r.ai_classification_confidence),
    docKind: textOrNull(r.doc_kind),
    pageCount: numberOrNull(r.page_count) ?? 0,
    structureMap: parseStructureMap(r.structure_map),
    skimSummary: textOrNull(r.skim_summary),
    extractionState: text(r.extraction_state) || "none",
    deepReadRanges: Array.isArray(r.deep_read_ranges) ? r.deep_read_ranges : [],
    equipmentKey: textOrNull(r.equipment_key),
    uploadedBy: textOrNull(r.uploaded_by),
    createdAt: text(r.created_at),
  };
}

/** A document belongs to the space that names it; a row without a space is the personal space's. */
export const inThisSpace = (doc: Pick<DocumentRecord, "orgId">, space: string): boolean =>
  doc.orgId === space || (doc.orgId === null && isPersonalSpace(space));

/** The clarify questions a view shows: those with a question. */
export const shownQuestions = (doc: Pick<DocumentRecord, "structureMap"> | null | undefined): ClarifyQuestion[] =>
  (doc?.structureMap?.clarify_questions ?? []).filter((q) => typeof q?.question === "string" && q.question.trim() !== "");

export async function readDocumentRecord(id: string): Promise<DocumentRecord | null> {
  const row = await bridgeDb.selectFrom("kb_documents").select([...DOCUMENT_COLUMNS]).where("id", "=", id).executeTakeFirst();
  return row ? documentOf(row) : null;
}

export const DOCUMENT_LIST_LIMIT = 200;

/** The space's latest documents by the instant they were made. */
export async function listSpaceDocuments(space: string, limit = DOCUMENT_LIST_LIMIT): Promise<DocumentRecord[]> {
  const rows = await bridgeDb
    .selectFrom("kb_documents")
    .select([...DOCUMENT_COLUMNS])
    .where((eb) => inSpace(eb, "org_id", space))
    .orderBy(sql`julianday(created_at)`, "desc")
    .orderBy("id", "desc")
    .limit(limit)
    .execute();
  return rows.map(documentOf);
}

export interface JobStepEntry {
  step: string;
  at: string;
  progress: number;
}

export interface ReadingJob {
  id: string;
  status: string;
  /** 0 to 1. */
  progress: number;
  steps: JobStepEntry[];
  nodesExtracted: number;
  linksConnected: number;
  errorMessage: string | null;
}

function stepsOf(value: unknown): JobStepEntry[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((s) => {
    const o = objectOf(s);
    return typeof o.step === "string" ? [{ step: o.step, at: text(o.at), progress: numberOrNull(o.progress) ?? 0 }] : [];
  });
}

function linksOf(cost: unknown): number {
  let value = cost;
  if (typeof cost === "string") {
    try {
      value = JSON.parse(cost);
    } catch {
      return 0;
    }
  }
  return numberOrNull(objectOf(value).links_connected) ?? 0;
}

/** The document's latest reading job by its start. */
export async function readLatestJob(documentId: string): Promise<ReadingJob | null> {
  const row = await bridgeDb
    .selectFrom("kb_extraction_jobs")
    .select(["id", "status", "progress", "steps", "nodes_extracted", "actual_cost", "error_message"])
    .where("document_id", "=", documentId)
    .orderBy(sql`julianday(started_at)`, "desc")
    .orderBy("started_at", "desc")
    .limit(1)
    .executeTakeFirst();
  if (!row) return null;
  return {
    id: row.id,
    status: row.status ?? "",
    progress: row.progress ?? 0,
    steps: stepsOf(row.steps),
    nodesExtracted: row.nodes_extracted ?? 0,
    linksConnected: linksOf(row.actual_cost),
    errorMessage: row.error_message ?? null,
  };
}

export interface DocumentNode {
  id: string;
  title: string;
  nodeType: string;
  section: string | null;
  page: number | null;
  verified: boolean;
}

/** The document's knowledge that is not archived, by first source page, then creation. */
export async function listDocumentNodes(documentId: string): Promise<DocumentNode[]> {
  const rows = await bridgeDb
    .selectFrom("kb_nodes")
    .select(["id", "title", "node_type", "source_section", "source_page_start", "verified_by_user"])
    .where("document_id", "=", documentId)
    .where("status", "!=", "archived")
    .orderBy(sql`source_page_start IS NULL`)
    .orderBy("source_page_start")
    .orderBy(sql`julianday(created_at)`)
    .orderBy("id")
    .execute();
  return rows.map((r) => ({
    id: r.id,
    title: r.title ?? "",
    nodeType: r.node_type ?? "",
    section: r.source_section ?? null,
    page: r.source_page_start ?? null,
    verified: r.verified_by_user === true,
  }));
}

/** Where each node was read: its document's name and first page, either null when not known. */
export interface HitPlace {
  document: string | null;
  page: number | null;
}

export async function readHitPlaces(ids: readonly string[]): Promise<Map<string, HitPlace>> {
  if (ids.length === 0) return new Map();
  const rows = await bridgeDb
    .selectFrom("kb_nodes as n")
    .leftJoin("kb_documents as d", "d.id", "n.document_id")
    .select(["n.id as id", "n.source_page_start as page", "d.original_name as name", "d.filename as filename"])
    .where("n.id", "in", [...ids])
    .execute();
  return new Map(rows.map((r) => [r.id, { document: textOrNull(r.name) ?? textOrNull(r.filename), page: numberOrNull(r.page) }]));
}

/** The links that touch the document's nodes. */
export async function countDocumentLinks(documentId: string): Promise<number> {
  const nodes = () => bridgeDb.selectFrom("kb_nodes").select("id").where("document_id", "=", documentId);
  const row = await bridgeDb
    .selectFrom("kb_links")
    .select((eb) => eb.fn.countAll<number>().as("n"))
    .where((eb) => eb.or([eb("source_node_id", "in", nodes()), eb("target_node_id", "in", nodes())]))
    .executeTakeFirst();
  return Number(row?.n ?? 0);
}

/** The name of the user with this id, when the space knows it. */
export async function userName(userId: string): Promise<string | null> {
  const row = await bridgeDb.selectFrom("users").select("name").where("id", "=", userId).executeTakeFirst();
  return row?.name?.trim() || null;
}
