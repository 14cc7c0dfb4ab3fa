// What a reading call is asked with, whichever of the eight calls it is, and
// what it answers.

export type ReadingMode = "skim_window" | "skim_synthesize" | "deep_read" | "index_merge" | "consolidate";
export type ConsolidationKind = "merge_review" | "link_propose" | "node_filing" | "spine_patch";

export interface ReadingUnit {
  n: number;
  label: string;
  text: string;
}

export interface ReadingImage {
  /** The page the image is. */
  n: number;
  png_base64: string;
  /** Default "image/png". */
  media_type?: string;
}

/** The deep read's context; each part is left out of the prompt when missing or empty. */
export interface DeepReadContext {
  section_title?: string | null;
  identity?: Record<string, unknown> | null;
  contract_guide?: string;
  taught_context?: string;
  anchors?: unknown[];
  scope?: string;
}

export interface ReadingRequest {
  mode: ReadingMode;
  document_id?: string;
  doc_kind?: string | null;
  page_count?: number | null;
  units?: ReadingUnit[];
  images?: ReadingImage[];
  /** Deep read only. */
  context?: DeepReadContext;
  /** Synthesis, index merge and consolidation; a consolidation's `kind` names its judgement. */
  payload?: Record<string, unknown>;
}

export interface ReadingUsage {
  model: string;
  input_tokens: number;
  output_tokens: number;
  cost_usd: number;
}

export interface ReadingAnswer {
  /** The object the model emitted. */
  result: Record<string, unknown>;
  usage: ReadingUsage;
}
