// The case record as the tools and views use it: the row's JSON members read
// into these shapes (tolerantly, since rows arrive from other computers), and
// written back in the same shapes.
import type { GateLogEntry } from "../../retrieval/gateLog";

export const CASE_STATUSES = ["active", "concluded", "confirmed", "refuted"] as const;
export type CaseStatus = (typeof CASE_STATUSES)[number];

export const OUTCOMES = ["confirmed", "refuted", "inconclusive", "partial"] as const;
export type Outcome = (typeof OUTCOMES)[number];

export const RELATIONS = ["supports", "refutes", "neutral"] as const;
export type Relation = (typeof RELATIONS)[number];

export const STRENGTHS = ["weak", "moderate", "strong"] as const;
export type Strength = (typeof STRENGTHS)[number];

export const MECHANISM_CLASSES = [
  "parameter",
  "layout_geometry",
  "temporal_scheduling",
  "sacrificial_element",
  "material_process",
  "environmental",
  "human_procedural",
] as const;
export type MechanismClass = (typeof MECHANISM_CLASSES)[number];

export const isMechanismClass = (v: unknown): v is MechanismClass => (MECHANISM_CLASSES as readonly unknown[]).includes(v);

/** Workflow field values of an entry: key to text or number. */
export type FieldValues = Record<string, string | number>;

export interface FindingLink {
  /** A hypothesis id such as "H2". */
  hypothesis: string;
  relation: Relation;
  strength: Strength;
  hypothesis_uid?: string;
}

export interface Finding {
  text: string;
  citation: string;
  by?: string;
  uid?: string;
  at?: string;
  fields?: FieldValues;
  links?: FindingLink[];
  updated_at?: string;
}

export interface Hypothesis {
  id: string;
  claim: string;
  /** 0 to 1. */
  confidence: number;
  causal_chain?: string;
  mechanism_class?: MechanismClass;
  assumptions?: string[];
  test?: string;
  uid?: string;
  by?: string;
  at?: string;
  updated_at?: string;
}

/** A hypothesis as read: a stored confidence that is not a number reads as 0 and is marked. */
export interface ReadHypothesis extends Hypothesis {
  confidenceUnknown?: true;
}

export interface Step {
  step: string;
  checks_hypothesis?: string;
  effort?: string;
  fields?: FieldValues;
  done?: boolean;
  checks_hypothesis_uid?: string;
}

export interface Mechanism {
  mechanism_class: MechanismClass;
  description: string;
  knowledge_needs: string[];
}

export interface MechanismMap {
  mechanisms: Mechanism[];
  mapped_at?: string;
  stale_reason?: string;
}

export interface RankedEntry {
  id: string;
  uid?: string;
  confidence: number;
  claim: string;
}

export interface ClassHistoryEntry {
  at: string;
  /** Each hypothesis's class, or "untagged". */
  classes: string[];
  justification?: string;
  ranking: RankedEntry[];
}

export interface CalibrationHypothesis {
  id: string;
  claim: string;
  confidence: number | null;
  rank: number;
}

export interface CalibrationRanking {
  at: string;
  hypotheses: { id: string; confidence: number }[];
}

export interface Calibration {
  at: string;
  outcome: Outcome;
  /** The hypothesis id that proved the cause, "none", or null. */
  confirmed: string | null;
  confirmed_by?: "agent" | "user";
  hypotheses: CalibrationHypothesis[];
  rankings: CalibrationRanking[];
}

export interface SectionEntry {
  text: string;
  fields?: FieldValues;
  at?: string;
}

export type CustomSections = Record<string, SectionEntry[]>;

export const HEADER_FIELDS = [
  "equipment_key",
  "serial",
  "generation",
  "software_version",
  "subsystem",
  "customer",
  "symptom_signature",
  "resolution_class",
] as const;
export type HeaderField = (typeof HEADER_FIELDS)[number];

export const FIX_HELD_ANSWERS = ["yes", "partly", "no"] as const;
export type FixHeld = (typeof FIX_HELD_ANSWERS)[number];

export type CaseHeader = Partial<Record<HeaderField, string>> & { fix_held?: FixHeld; fix_checked_at?: string };

/** One case, its members read. */
export interface Investigation {
  id: string;
  orgId: string;
  title: string;
  status: string;
  outcome: string | null;
  /** The conclusion text (`outcome_notes`). */
  conclusion: string;
  header: CaseHeader;
  findings: Finding[];
  hypotheses: ReadHypothesis[];
  /** The hypotheses' ids were given on reading, not stored. */
  hypothesisIdsAssigned: boolean;
  steps: Step[];
  mechanismMap: MechanismMap | null;
  classHistory: ClassHistoryEntry[];
  customSections: CustomSections;
  /** The searches the retrieval gate let through before the case had a mechanism map. */
  gateLog: GateLogEntry[];
  calibration: Calibration | null;
  parentId: string | null;
  createdBy: string | null;
  addedBy: string | null;
  createdAt: string | null;
  concludedAt: string | null;
  updatedAt: string | null;
}

/** What a list shows of a case. */
export type CaseSummary = Pick<
  Investigation,
  "id" | "orgId" | "title" | "status" | "outcome" | "header" | "parentId" | "createdAt" | "concludedAt" | "updatedAt"
> & {
  /** The leading hypothesis's claim, or null. */
  leadingHypothesis: string | null;
};
