// How the parts of a case read as text, shared by the prompt's case block,
// the critique's material and the service report.
import type { CustomSection, WorkflowProfile } from "../../../workflow/profile";
import type { FieldValues, Finding, Investigation, ReadHypothesis, SectionEntry, Step } from "../model/caseTypes";

const pairs = (fields: FieldValues): string =>
  Object.entries(fields)
    .map(([k, v]) => `${k}: ${v}`)
    .join(", ");

/** The fields in braces, after a blank; nothing without fields. */
export const fieldsInBraces = (fields?: FieldValues): string => (fields && Object.keys(fields).length > 0 ? ` {${pairs(fields)}}` : "");

/** The fields in parentheses, after a blank; nothing without fields. */
export const fieldsInParentheses = (fields?: FieldValues): string => (fields && Object.keys(fields).length > 0 ? ` (${pairs(fields)})` : "");

export const percent = (h: ReadHypothesis): string => (h.confidenceUnknown ? "unknown" : `${Math.round(h.confidence * 100)}%`);

/** The status with the outcome in parentheses. */
export const statusText = (c: Pick<Investigation, "status" | "outcome">): string => (c.outcome ? `${c.status} (${c.outcome})` : c.status);

export const citationText = (f: Finding): string => (f.citation ? ` [${f.citation}]` : "");

export const checkBox = (s: Step): string => (s.done ? "[x]" : "[ ]");

export const capitalized = (text: string): string => (text === "" ? text : text[0]!.toUpperCase() + text.slice(1));

export interface NamedSection {
  key: string;
  name: string;
  entries: SectionEntry[];
}

/**
 * The custom sections that hold entries: the profile's in its order, then
 * stored ones the profile no longer has, under their key.
 */
export function sectionsWithEntries(c: Pick<Investigation, "customSections">, profile: Pick<WorkflowProfile, "sections">): NamedSection[] {
  const named = profile.sections.map((s: CustomSection) => ({ key: s.key, name: s.name, entries: c.customSections[s.key] ?? [] }));
  const known = new Set(profile.sections.map((s) => s.key));
  const orphans = Object.keys(c.customSections)
    .filter((k) => !known.has(k))
    .map((k) => ({ key: k, name: k, entries: c.customSections[k] ?? [] }));
  return [...named, ...orphans].filter((s) => s.entries.length > 0);
}
