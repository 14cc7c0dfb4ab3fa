// The case header: what the case is about (machine, serial, symptom ...), read
// strictly, said in words for the prompt and the tools, and merged from the
// fields a tool or the header form sends.
import { collapse, cut, objectOf } from "../../../knowledge/text";
import { FIX_HELD_ANSWERS, HEADER_FIELDS, type CaseHeader, type FixHeld, type HeaderField } from "./caseTypes";

export const HEADER_LABELS: Readonly<Record<HeaderField, string>> = {
  equipment_key: "Machine",
  serial: "Serial",
  generation: "Generation",
  software_version: "Software",
  subsystem: "Subsystem",
  customer: "Customer",
  symptom_signature: "Symptom signature",
  resolution_class: "Resolution",
};

export const RESOLUTION_CLASSES = [
  "replaced_part",
  "adjusted_setting",
  "software_change",
  "maintenance",
  "procedure_change",
  "external_cause",
  "no_fault_found",
  "other",
] as const;

/** Shorter names a caller may use for a field. */
export const HEADER_ALIASES: Readonly<Record<string, HeaderField>> = {
  machine: "equipment_key",
  software: "software_version",
  signature: "symptom_signature",
  resolution: "resolution_class",
};

export const HEADER_VALUE_LIMIT = 120;

const isHeaderField = (name: string): name is HeaderField => (HEADER_FIELDS as readonly string[]).includes(name);
export const isFixHeld = (v: unknown): v is FixHeld => (FIX_HELD_ANSWERS as readonly unknown[]).includes(v);

/** The header of a stored value: only its known members with non-empty text (and a valid fix_held). */
export function readHeader(value: unknown): CaseHeader {
  const stored = objectOf(value);
  const header: CaseHeader = {};
  for (const field of HEADER_FIELDS) {
    const v = stored[field];
    if (typeof v === "string" && v.trim() !== "") header[field] = v;
  }
  if (isFixHeld(stored.fix_held)) header.fix_held = stored.fix_held;
  if (typeof stored.fix_checked_at === "string" && stored.fix_checked_at !== "") header.fix_checked_at = stored.fix_checked_at;
  return header;
}

/** The header in words: each set field as "label value", then the fix-held answer, joined by "; ". */
export function describeHeader(header: CaseHeader): string {
  const parts = HEADER_FIELDS.filter((f) => header[f]).map((f) => `${HEADER_LABELS[f].toLowerCase()} ${header[f]}`);
  if (header.fix_held) parts.push(`fix held: ${header.fix_held}`);
  return parts.join("; ");
}

export const isHeaderEmpty = (header: CaseHeader): boolean => describeHeader(header) === "";

/** The field a sent name stands for, or null. */
export const headerFieldOf = (name: string): HeaderField | null => HEADER_ALIASES[name] ?? (isHeaderField(name) ? name : null);

export type HeaderChange = { ok: true; header: CaseHeader } | { ok: false; error: string };

/**
 * The header with the sent fields merged in; nothing changes on a refusal.
 * `machineKey` is the key the sent machine resolved to, when one was sent.
 */
export function mergeHeaderFields(header: CaseHeader, fields: Readonly<Record<string, unknown>>, machineKey?: string): HeaderChange {
  const next: CaseHeader = { ...header };
  for (const [name, value] of Object.entries(fields)) {
    const field = headerFieldOf(name);
    if (!field) return { ok: false, error: `Unknown header field "${name}". The fields: ${HEADER_FIELDS.join(", ")}.` };
    if (typeof value !== "string" && !(typeof value === "number" && Number.isFinite(value)))
      return { ok: false, error: `${name} must be text (send "" to clear it).` };
    const text = cut(collapse(field === "equipment_key" && machineKey !== undefined ? machineKey : String(value)), HEADER_VALUE_LIMIT);
    if (text === "") {
      delete next[field];
      continue;
    }
    if (field === "resolution_class" && !(RESOLUTION_CLASSES as readonly string[]).includes(text))
      return { ok: false, error: `resolution_class must be one of: ${RESOLUTION_CLASSES.join(", ")}.` };
    next[field] = text;
  }
  return { ok: true, header: next };
}

/** The machine text among the sent fields (equipment_key or machine), trimmed; null when none is sent. */
export function sentMachine(fields: Readonly<Record<string, unknown>>): string | null {
  for (const [name, value] of Object.entries(fields))
    if (headerFieldOf(name) === "equipment_key" && (typeof value === "string" || typeof value === "number")) {
      const text = collapse(String(value));
      if (text !== "") return text;
    }
  return null;
}
