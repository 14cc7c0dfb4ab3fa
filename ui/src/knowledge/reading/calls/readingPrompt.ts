// Each reading call's purpose, system text, user text, output schema, answer
// limit and which of the organisation's guide texts it gets. The fixed texts
// are joined with the values as pieces, so nothing inside them is ever read
// as a placeholder.
import { IngestError } from "./ingestError";
import {
  DEEP_READ_ANCHORS_LEAD,
  DEEP_READ_ANCHORS_RULE,
  DEEP_READ_CLOSING,
  DEEP_READ_CONTRACT_END,
  DEEP_READ_CONTRACT_LEAD,
  DEEP_READ_EQUIPMENT,
  DEEP_READ_OPENING,
  DEEP_READ_OPENING_REST,
  DEEP_READ_SCOPE_END,
  DEEP_READ_SCOPE_LEAD,
  DEEP_READ_TAUGHT_RULE,
  INDEX_MERGE_TEXT,
  LINK_PROPOSAL_TEXT,
  MERGE_REVIEW_TEXT,
  NODE_FILING_TEXT,
  SKIM_SYNTHESIS_TEXT,
  SKIM_WINDOW_OPENING,
  SKIM_WINDOW_PAGES,
  SKIM_WINDOW_REST,
  SPINE_PATCH_TEXT,
} from "./promptTexts";
import {
  DEEP_READ_SCHEMA,
  INDEX_MERGE_SCHEMA,
  LINK_PROPOSAL_SCHEMA,
  MERGE_REVIEW_SCHEMA,
  NODE_FILING_SCHEMA,
  SKIM_SYNTHESIS_SCHEMA,
  SKIM_WINDOW_SCHEMA,
  SPINE_PATCH_SCHEMA,
} from "./outputSchemas";
import type { DeepReadContext, ReadingRequest, ReadingUnit } from "./readingRequest";

export type GuideKind = "reading" | "filing" | "indexing";

export interface ReadingPrompt {
  system: string;
  user: string;
  schema: Record<string, unknown>;
  maxTokens: number;
}

interface CallShape {
  purpose: string;
  guide: GuideKind;
  schema: Record<string, unknown>;
  maxTokens: number;
  system(request: ReadingRequest): string;
  user(request: ReadingRequest): string;
}

const given = (value: string | null | undefined): value is string => typeof value === "string" && value.trim() !== "";

export function skimWindowSystem(docKind: string | null | undefined, pageCount: number | null | undefined): string {
  const pages = typeof pageCount === "number" && Number.isFinite(pageCount) ? String(pageCount) : "unknown";
  return SKIM_WINDOW_OPENING + (given(docKind) ? docKind : "unknown") + SKIM_WINDOW_PAGES + pages + SKIM_WINDOW_REST;
}

export function deepReadSystem(context: DeepReadContext = {}): string {
  const identity = context.identity ? JSON.stringify(context.identity) : "{}";
  const pieces = [DEEP_READ_OPENING + (given(context.section_title) ? context.section_title : "unknown") + DEEP_READ_EQUIPMENT + identity + DEEP_READ_OPENING_REST];
  if (given(context.taught_context)) pieces.push(context.taught_context + "\n" + DEEP_READ_TAUGHT_RULE);
  if (given(context.scope)) pieces.push(DEEP_READ_SCOPE_LEAD + context.scope + DEEP_READ_SCOPE_END);
  if (Array.isArray(context.anchors) && context.anchors.length > 0) {
    pieces.push(DEEP_READ_ANCHORS_LEAD + JSON.stringify(context.anchors) + DEEP_READ_ANCHORS_RULE);
  }
  if (given(context.contract_guide)) pieces.push(DEEP_READ_CONTRACT_LEAD + "\n" + context.contract_guide + "\n" + DEEP_READ_CONTRACT_END);
  pieces.push(DEEP_READ_CLOSING);
  // Every piece ends with its own blank, so they join without one.
  return pieces.join("");
}

/** The pages as text: each unit under its label, a blank line between units. */
const pagesText = (units: ReadingUnit[] | undefined, none: string): string =>
  units && units.length > 0 ? units.map((u) => `[${u.label}]\n${u.text}`).join("\n\n") : none;

const payloadText = (request: ReadingRequest): string => JSON.stringify(request.payload ?? {});
const fixed = (text: string) => () => text;

const SKIM_WINDOW: CallShape = {
  purpose: "read.skim",
  guide: "reading",
  schema: SKIM_WINDOW_SCHEMA,
  maxTokens: 3500,
  system: (r) => skimWindowSystem(r.doc_kind, r.page_count),
  user: (r) => pagesText(r.units, "(image-only window)"),
};
const SKIM_SYNTHESIS: CallShape = {
  purpose: "read.synthesize",
  guide: "reading",
  schema: SKIM_SYNTHESIS_SCHEMA,
  maxTokens: 4000,
  system: fixed(SKIM_SYNTHESIS_TEXT),
  user: payloadText,
};
const DEEP_READ: CallShape = {
  purpose: "read.deep",
  guide: "reading",
  schema: DEEP_READ_SCHEMA,
  maxTokens: 12000,
  system: (r) => deepReadSystem(r.context),
  user: (r) => pagesText(r.units, "(image-only section)"),
};
const INDEX_MERGE: CallShape = {
  purpose: "index.merge",
  guide: "indexing",
  schema: INDEX_MERGE_SCHEMA,
  maxTokens: 8000,
  system: fixed(INDEX_MERGE_TEXT),
  user: payloadText,
};

const CONSOLIDATIONS: Readonly<Record<string, CallShape>> = {
  merge_review: {
    purpose: "consolidate.merge_review",
    guide: "indexing",
    schema: MERGE_REVIEW_SCHEMA,
    maxTokens: 1500,
    system: fixed(MERGE_REVIEW_TEXT),
    user: payloadText,
  },
  link_propose: {
    purpose: "consolidate.link_propose",
    guide: "indexing",
    schema: LINK_PROPOSAL_SCHEMA,
    maxTokens: 4000,
    system: fixed(LINK_PROPOSAL_TEXT),
    user: payloadText,
  },
  node_filing: {
    purpose: "consolidate.node_filing",
    guide: "filing",
    schema: NODE_FILING_SCHEMA,
    maxTokens: 4000,
    system: fixed(NODE_FILING_TEXT),
    user: payloadText,
  },
  spine_patch: {
    purpose: "consolidate.spine_patch",
    guide: "filing",
    schema: SPINE_PATCH_SCHEMA,
    maxTokens: 3000,
    system: fixed(SPINE_PATCH_TEXT),
    user: payloadText,
  },
};

const MODES: Readonly<Record<string, CallShape>> = {
  skim_window: SKIM_WINDOW,
  skim_synthesize: SKIM_SYNTHESIS,
  deep_read: DEEP_READ,
  index_merge: INDEX_MERGE,
};

const invalid = (message: string) => new IngestError("invalid_request", message, 400);

/** The shape of the request's call; an unknown mode or consolidation kind fails here, before anything is sent. */
export function readingCallShape(request: ReadingRequest): CallShape {
  const mode: unknown = request?.mode;
  if (mode === "consolidate") {
    const kind: unknown = request.payload?.kind;
    const shape = typeof kind === "string" && Object.hasOwn(CONSOLIDATIONS, kind) ? CONSOLIDATIONS[kind] : undefined;
    if (!shape) throw invalid(`Unknown consolidation kind: ${kind === undefined || kind === null || kind === "" ? "(none)" : String(kind)}`);
    return shape;
  }
  const shape = typeof mode === "string" && Object.hasOwn(MODES, mode) ? MODES[mode] : undefined;
  if (!shape) throw invalid(`Unknown reading mode: ${String(mode)}`);
  return shape;
}

export const readingPurpose = (request: ReadingRequest): string => readingCallShape(request).purpose;
export const guideKindFor = (request: ReadingRequest): GuideKind => readingCallShape(request).guide;

export function readingPromptFor(request: ReadingRequest): ReadingPrompt {
  const shape = readingCallShape(request);
  return { system: shape.system(request), user: shape.user(request), schema: shape.schema, maxTokens: shape.maxTokens };
}
