// The document row as the reading job reads and writes it.
import { bridgeDb, changeStamp, inSpace } from "../../../foundation/data";
import { machineScopeKeys } from "../../families";
import { objectOf } from "../../text";
import { countOpenQuestions } from "./readingState";
import type { ClarifyQuestion, StructureMap } from "./types";

export interface ReadDocument {
  id: string;
  orgId: string;
  filePath: string;
  fileName: string;
  docKind: string | null;
  equipmentKey: string | null;
  pageCount: number;
  structureMap: StructureMap | null;
  skimCache: unknown;
  deepReadRanges: unknown[];
  extractionState: string;
  fileHash: string | null;
}

/** A stored structure map, when it is one. */
export function parseStructureMap(value: unknown): StructureMap | null {
  const o = objectOf(value);
  if (!Array.isArray(o.sections)) return null;
  return o as unknown as StructureMap;
}

export async function readDocument(id: string): Promise<ReadDocument | null> {
  const r = await bridgeDb
    .selectFrom("kb_documents")
    .select(["id", "org_id", "file_path", "original_name", "filename", "doc_kind", "equipment_key", "page_count", "structure_map", "skim_cache", "deep_read_ranges", "extraction_state", "file_hash"])
    .where("id", "=", id)
    .executeTakeFirst();
  if (!r) return null;
  return {
    id: r.id,
    orgId: r.org_id ?? "",
    filePath: r.file_path ?? "",
    fileName: r.original_name || r.filename || "",
    docKind: r.doc_kind ?? null,
    equipmentKey: r.equipment_key ?? null,
    pageCount: r.page_count ?? 0,
    structureMap: parseStructureMap(r.structure_map),
    skimCache: r.skim_cache,
    deepReadRanges: Array.isArray(r.deep_read_ranges) ? r.deep_read_ranges : [],
    extractionState: r.extraction_state ?? "none",
    fileHash: r.file_hash ?? null,
  };
}

export async function updateDocument(id: string, values: Record<string, unknown>): Promise<void> {
  await bridgeDb.updateTable("kb_documents").set({ ...values, ...changeStamp() }).where("id", "=", id).execute();
}

/** The open clarifying questions on the documents of a machine's family. */
export async function openQuestionsOfMachine(orgId: string, key: string | null): Promise<number> {
  if (!key) return 0;
  const keys = await machineScopeKeys(orgId, key);
  if (keys.length === 0) return 0;
  const rows = await bridgeDb
    .selectFrom("kb_documents")
    .select("structure_map")
    .where((eb) => inSpace(eb, "org_id", orgId))
    .where("equipment_key", "in", keys)
    .execute();
  return rows.reduce((sum, r) => sum + countOpenQuestions(parseStructureMap(r.structure_map)?.clarify_questions as ClarifyQuestion[] | undefined), 0);
}
