// The values a workflow asks for with each finding, section entry or step,
// checked against the profile's field definitions. The texts name what is
// wrong so that the model can resend at once.
import type { FieldDef } from "../../../workflow/profile";
import type { FieldValues } from "./caseTypes";

export type FieldCheck = { ok: true; fields: FieldValues | undefined } | { ok: false; error: string };

type Obj = Record<string, unknown>;
const isObject = (v: unknown): v is Obj => v !== null && typeof v === "object" && !Array.isArray(v);
const isBlank = (v: unknown) => v === undefined || v === null || (typeof v === "string" && v.trim() === "");

function fitsType(def: FieldDef, v: unknown): boolean {
  switch (def.type) {
    case "number":
      return (typeof v === "number" && Number.isFinite(v)) || (typeof v === "string" && v.trim() !== "" && Number.isFinite(Number(v)));
    case "date":
      return typeof v === "string" && !Number.isNaN(Date.parse(v));
    default:
      return typeof v === "string" || (typeof v === "number" && Number.isFinite(v));
  }
}

const scalar = (v: unknown): string | number | undefined =>
  typeof v === "string" ? v.trim() : typeof v === "number" && Number.isFinite(v) ? v : undefined;

/**
 * Checks `sent` (JSON text or an object; nothing when absent) against the
 * definitions. Only the defined, non-empty values are kept; without
 * definitions any object passes with its text and number values.
 */
export function checkWorkflowFields(sent: unknown, defs: readonly FieldDef[], label: string): FieldCheck {
  const required = defs.filter((d) => d.required).map((d) => d.key);
  if (isBlank(sent)) {
    return required.length > 0 ? { ok: false, error: `${label} requires fields_json with: ${required.join(", ")}` } : { ok: true, fields: undefined };
  }
  let value = sent;
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      return { ok: false, error: `${label}: fields_json is not valid JSON` };
    }
  }
  if (!isObject(value)) return { ok: false, error: `${label}: fields_json must be a JSON object` };
  const given = value;

  const kept: FieldValues = {};
  if (defs.length === 0) {
    for (const [k, v] of Object.entries(given)) {
      const s = scalar(v);
      if (s !== undefined && s !== "") kept[k] = s;
    }
    return { ok: true, fields: Object.keys(kept).length > 0 ? kept : undefined };
  }

  const defined = new Set(defs.map((d) => d.key));
  const missing = required.filter((k) => isBlank(given[k]));
  const unknown = Object.keys(given).filter((k) => !defined.has(k));
  const wrong = defs.filter((d) => !isBlank(given[d.key]) && !fitsType(d, given[d.key]));
  const problems: string[] = [];
  if (missing.length > 0) problems.push(`missing required: ${missing.join(", ")}`);
  if (unknown.length > 0) problems.push(`unknown keys: ${unknown.join(", ")} (allowed: ${defs.map((d) => d.key).join(", ")})`);
  if (wrong.length > 0) problems.push(`wrong type: ${wrong.map((d) => `${d.key} (${d.type ?? "text"})`).join(", ")}`);
  if (problems.length > 0) return { ok: false, error: `${label}: ${problems.join("; ")}` };

  for (const d of defs) {
    const s = scalar(given[d.key]);
    if (s !== undefined && s !== "") kept[d.key] = d.type === "number" && typeof s === "string" ? Number(s) : s;
  }
  return { ok: true, fields: Object.keys(kept).length > 0 ? kept : undefined };
}
