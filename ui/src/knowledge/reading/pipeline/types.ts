// The records a reading job keeps: the document's structure map with its
// clarifying questions, the units the native side reads a file into, and what
// a finished job answers.

export interface SkimSection {
  title: string;
  page_start: number;
  page_end: number;
  kind: string;
}

export interface ClarifyQuestion {
  id: string;
  question: string;
  options?: string[];
  origin?: "machine_scope" | "contract_gap";
  machine_options?: { key: string; label: string }[];
  target_node_id?: string;
  answered?: boolean;
  answer?: string;
  dismissed?: boolean;
  rejected?: boolean;
  correction?: string;
  self_answered?: boolean;
}

export interface DocumentScope {
  machine_key?: string | null;
  ambiguous?: string[];
  nature?: string | null;
  topics?: string | null;
  anchor_node_ids?: string[];
}

export interface StructureMap {
  sections: SkimSection[];
  identity?: Record<string, unknown>;
  user_context?: string;
  clarify_questions?: ClarifyQuestion[];
  notable?: string[];
  scope?: DocumentScope;
  proposed_equipment_key?: string;
}

export interface DocUnit {
  n: number;
  label: string;
  text: string;
  low_text?: boolean;
  image_refs?: string[];
}

export interface DocUnits {
  doc_format: string;
  unit_kind: string;
  total_units: number;
  units: DocUnit[];
}

export interface ResultQuestion {
  id: string;
  question: string;
  options?: string[];
  targetNodeId?: string;
}

export interface ExtractionResult {
  jobId: string;
  nodesExtracted: number;
  linksConnected: number;
  docKind: string;
  equipmentKey: string | null;
  possibleDuplicateOf: { key: string; displayName: string } | null;
  skimSummary: string;
  clarifyQuestions: ResultQuestion[];
  deepReadSections: string[];
  totalCostUsd: number;
  durationMs: number;
}

/** What a job shows before it ends: the summary and questions once the skim is done. */
export interface EarlyResult {
  skimSummary: string;
  clarifyQuestions: ResultQuestion[];
}

export interface PipelineCallbacks {
  onProgress?: (step: string, percent: number) => void;
  onEarly?: (early: EarlyResult) => void;
}
