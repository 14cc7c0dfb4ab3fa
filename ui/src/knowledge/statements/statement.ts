// Expert statements: what a named person said, recorded by the user. They are
// knowledge nodes of their own type whose metadata holds who said it, when,
// and what documents have said about it since.
import { authorStamp, bridgeDb, newId } from "../../foundation/data";
import { collapse, cut, objectOf, textOf } from "../text";

export const STATEMENT_TYPE = "expert_statement";
export const STATEMENT_CONFIDENCE = { low: 0.5, medium: 0.7, high: 0.85 } as const;
export type StatementConfidence = keyof typeof STATEMENT_CONFIDENCE;
export type StatementStatus = "unconfirmed" | "confirmed" | "contradicted" | "kept" | "retired";
const STATUSES: readonly StatementStatus[] = ["unconfirmed", "confirmed", "contradicted", "kept", "retired"];
export const MAX_EVIDENCE = 20;
export const MAX_KEPT_OVER = 50;
const CONTEXT_MARK = "\n\nContext: ";

export interface StatementInput {
  person?: unknown;
  date?: unknown;
  claim?: unknown;
  context?: unknown;
  confidence?: unknown;
}

export interface Statement {
  person: string;
  stated_on: string;
  claim: string;
  context: string;
  confidence: StatementConfidence;
}

export type Validated = { ok: true; statement: Statement } | { ok: false; message: string };

export function validateStatement(input: StatementInput): Validated {
  const person = cut(collapse(textOf(input.person)), 80);
  if (!person) return { ok: false, message: "person is required: who said it (name and role, as the user gave it)." };
  const stated_on = cut(textOf(input.date).trim(), 40);
  if (!stated_on) return { ok: false, message: "date is required: when it was said (a date, or a month, as the user gave it)." };
  const claim = cut(textOf(input.claim).trim(), 1500);
  if (!claim) return { ok: false, message: "claim is required: what was said, as close to the words as the user gave them." };
  const confidence = cut(textOf(input.confidence).trim(), 10).toLowerCase() || "medium";
  if (!Object.hasOwn(STATEMENT_CONFIDENCE, confidence)) return { ok: false, message: "confidence must be one of: low, medium, high" };
  const context = cut(textOf(input.context).trim(), 300);
  return { ok: true, statement: { person, stated_on, claim, context, confidence: confidence as StatementConfidence } };
}

export interface Evidence {
  document_id: string;
  document: string;
  note_id: string | null;
  verdict: "confirms" | "contradicts";
  text: string;
  at: string;
}

export interface StatementMeta {
  origin: string;
  person: string;
  stated_on: string;
  context: string;
  confidence: StatementConfidence;
  equipment_key: string | null;
  status: StatementStatus;
  evidence: Evidence[];
  kept_over: string[];
}

function evidenceOf(value: unknown): Evidence[] {
  if (!Array.isArray(value)) return [];
  return value
    .map(objectOf)
    .filter((e) => typeof e.document_id === "string" && (e.verdict === "confirms" || e.verdict === "contradicts"))
    .map((e) => ({
      document_id: e.document_id as string,
      document: textOf(e.document) || "a document",
      note_id: typeof e.note_id === "string" ? e.note_id : null,
      verdict: e.verdict as Evidence["verdict"],
      text: textOf(e.text),
      at: textOf(e.at),
    }))
    .slice(-MAX_EVIDENCE);
}

/** A statement's metadata with its defaults; anything unreadable reads as absent. */
export function parseStatementMeta(metadata: unknown): StatementMeta {
  const m = objectOf(metadata);
  const confidence = textOf(m.confidence);
  const status = textOf(m.status);
  const key = textOf(m.equipment_key).trim();
  return {
    origin: textOf(m.origin) || STATEMENT_TYPE,
    person: textOf(m.person),
    stated_on: textOf(m.stated_on),
    context: textOf(m.context),
    confidence: Object.hasOwn(STATEMENT_CONFIDENCE, confidence) ? (confidence as StatementConfidence) : "medium",
    equipment_key: key === "" ? null : key,
    status: (STATUSES as readonly string[]).includes(status) ? (status as StatementStatus) : "unconfirmed",
    evidence: evidenceOf(m.evidence),
    kept_over: Array.isArray(m.kept_over) ? m.kept_over.filter((d): d is string => typeof d === "string").slice(-MAX_KEPT_OVER) : [],
  };
}

/** Records the statement for a machine (or none); answers the new node's id. */
export async function createStatement(orgId: string, s: Statement, machineKey: string | null): Promise<string> {
  const id = newId();
  const meta: StatementMeta = {
    origin: STATEMENT_TYPE,
    person: s.person,
    stated_on: s.stated_on,
    context: s.context,
    confidence: s.confidence,
    equipment_key: machineKey || null,
    status: "unconfirmed",
    evidence: [],
    kept_over: [],
  };
  await bridgeDb
    .insertInto("kb_nodes")
    .values({
      id,
      org_id: orgId,
      document_id: null,
      node_type: STATEMENT_TYPE,
      title: cut(collapse(s.claim), 120),
      content: s.context ? `${s.claim}${CONTEXT_MARK}${s.context}` : s.claim,
      metadata: { ...meta },
      confidence: STATEMENT_CONFIDENCE[s.confidence],
      status: "approved",
      source: "manual_entry",
      ...authorStamp(),
    })
    .execute();
  return id;
}

/** The claim without its context. */
export const claimOf = (content: string): string => content.split(CONTEXT_MARK)[0];

const STATUS_SUFFIX: Partial<Record<StatementStatus, string>> = {
  confirmed: ", confirmed by a document",
  contradicted: ", contradicted by a document (the user has not decided yet)",
  kept: ", kept by the user over a document that disagrees",
};

export function statementLabel(meta: StatementMeta): string {
  return `Expert: ${meta.person}, ${meta.stated_on}${meta.equipment_key ? `, on ${meta.equipment_key}` : ""}${STATUS_SUFFIX[meta.status] ?? ""}`;
}
