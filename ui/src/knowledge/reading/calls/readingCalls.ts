// The eight reading calls by name, each putting its inputs where its mode
// expects them. The deep read always carries the information contract.
import { contractGuide } from "../../contract";
import { callReadingModel } from "./callReadingModel";
import type { DeepReadContext, ReadingAnswer, ReadingImage, ReadingRequest, ReadingUnit } from "./readingRequest";

type Payload = Record<string, unknown>;

export interface SkimWindowInput {
  document_id?: string;
  doc_kind?: string | null;
  page_count?: number | null;
  units: ReadingUnit[];
  images?: ReadingImage[];
}

export interface DeepReadInput {
  document_id?: string;
  units: ReadingUnit[];
  images?: ReadingImage[];
  context: Omit<DeepReadContext, "contract_guide">;
}

export interface IndexMergeInput {
  document_id?: string;
  current_index_md: string;
  pinned_sections: string[];
  additions_md: string;
  existing_areas?: unknown[];
  machine_name?: string;
}

export interface NodeFilingInput {
  document_id?: string;
  slots: unknown[];
  nodes: unknown[];
}

const withDocument = (documentId: string | undefined): Pick<ReadingRequest, "document_id"> =>
  documentId !== undefined ? { document_id: documentId } : {};

const present = (value: unknown): boolean =>
  value !== undefined && value !== null && !(typeof value === "string" && value.trim() === "") && !(Array.isArray(value) && value.length === 0);

export const callSkimWindow = (input: SkimWindowInput, signal?: AbortSignal): Promise<ReadingAnswer> =>
  callReadingModel(
    {
      mode: "skim_window",
      ...withDocument(input.document_id),
      doc_kind: input.doc_kind,
      page_count: input.page_count,
      units: input.units,
      images: input.images ?? [],
    },
    signal,
  );

export const callSkimSynthesis = (payload: Payload, documentId?: string, signal?: AbortSignal): Promise<ReadingAnswer> =>
  callReadingModel({ mode: "skim_synthesize", ...withDocument(documentId), payload }, signal);

export function callDeepRead(input: DeepReadInput, signal?: AbortSignal): Promise<ReadingAnswer> {
  const context: DeepReadContext = { contract_guide: contractGuide() };
  for (const [key, value] of Object.entries(input.context)) {
    if (present(value)) (context as Payload)[key] = value;
  }
  return callReadingModel(
    { mode: "deep_read", ...withDocument(input.document_id), units: input.units, images: input.images ?? [], context },
    signal,
  );
}

export function callIndexMerge(input: IndexMergeInput, signal?: AbortSignal): Promise<ReadingAnswer> {
  const payload: Payload = {
    current_index_md: input.current_index_md,
    pinned_sections: input.pinned_sections,
    additions_md: input.additions_md,
  };
  if (input.existing_areas !== undefined) payload.existing_areas = input.existing_areas;
  if (input.machine_name !== undefined) payload.machine_name = input.machine_name;
  return callReadingModel({ mode: "index_merge", ...withDocument(input.document_id), payload }, signal);
}

export const callMergeReview = (pairs: unknown[], signal?: AbortSignal): Promise<ReadingAnswer> =>
  callReadingModel({ mode: "consolidate", payload: { kind: "merge_review", pairs } }, signal);

export const callLinkProposal = (focus: unknown[], candidates: unknown[], signal?: AbortSignal): Promise<ReadingAnswer> =>
  callReadingModel({ mode: "consolidate", payload: { kind: "link_propose", focus, candidates } }, signal);

export const callNodeFiling = (input: NodeFilingInput, signal?: AbortSignal): Promise<ReadingAnswer> =>
  callReadingModel(
    { mode: "consolidate", ...withDocument(input.document_id), payload: { kind: "node_filing", slots: input.slots, nodes: input.nodes } },
    signal,
  );

export function callSpinePatch(fields: Payload, signal?: AbortSignal): Promise<ReadingAnswer> {
  const { kind: _named, ...rest } = fields;
  return callReadingModel({ mode: "consolidate", payload: { kind: "spine_patch", ...rest } }, signal);
}
