// Stored profiles are synced from other computers and may be old or damaged:
// each part is read with a fallback, and a row that is not a profile at all
// is left out rather than failing the whole list.
import { FIELD_TYPES, type CustomSection, type FieldDef, type FieldType, type ProfileGuide, type ProfileRow, type ReportLayout, type ReportSection, type WorkflowProfile } from "./profile";

type Obj = Record<string, unknown>;
const isObject = (v: unknown): v is Obj => v !== null && typeof v === "object" && !Array.isArray(v);
const textOf = (v: unknown): string => (typeof v === "string" ? v : v === null || v === undefined ? "" : String(v));
const listOf = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

const isFieldType = (v: unknown): v is FieldType => (FIELD_TYPES as readonly unknown[]).includes(v);

function fieldsOf(v: unknown): FieldDef[] {
  return listOf(v)
    .filter(isObject)
    .map((f) => {
      const field: FieldDef = { key: textOf(f.key), label: textOf(f.label), required: f.required === true };
      if (isFieldType(f.type) && f.type !== "text") field.type = f.type;
      return field;
    });
}

function sectionsOf(v: unknown): CustomSection[] {
  return listOf(v)
    .filter(isObject)
    .filter((s) => typeof s.key === "string" && s.key !== "" && typeof s.name === "string" && s.name !== "")
    .map((s) => ({ key: s.key as string, name: s.name as string, purpose: textOf(s.purpose), fields: fieldsOf(s.fields) }));
}

function reportOf(v: unknown): ReportLayout | null {
  if (!isObject(v) || !Array.isArray(v.sections)) return null;
  const sections: ReportSection[] = v.sections.filter(isObject).map((s) => {
    const section: ReportSection = { key: textOf(s.key), title: textOf(s.title), source: textOf(s.source) || "free" };
    if (s.body !== undefined && s.body !== null) section.body = textOf(s.body);
    return section;
  });
  return typeof v.title === "string" ? { title: v.title, sections } : { sections };
}

function labelsOf(v: unknown): Record<string, string> {
  if (!isObject(v)) return {};
  return Object.fromEntries(Object.entries(v).filter((e): e is [string, string] => typeof e[1] === "string"));
}

function guideOf(v: unknown): ProfileGuide | undefined {
  if (!isObject(v)) return undefined;
  return { reading: textOf(v.reading), filing: textOf(v.filing), indexing: textOf(v.indexing) };
}

/** The profile a stored `profile_json` holds, or null when it is not an object. */
export function parseProfileJson(value: unknown): WorkflowProfile | null {
  let json = value;
  if (typeof json === "string") {
    try {
      json = JSON.parse(json);
    } catch {
      return null;
    }
  }
  if (!isObject(json)) return null;
  const profile: WorkflowProfile = {
    labels: labelsOf(json.labels),
    finding_fields: fieldsOf(json.finding_fields),
    step_fields: fieldsOf(json.step_fields),
    sections: sectionsOf(json.sections),
    section_order: listOf(json.section_order).filter((k): k is string => typeof k === "string"),
    report: reportOf(json.report),
  };
  const guide = guideOf(json.reading_guide);
  if (guide) profile.reading_guide = guide;
  return profile;
}

export interface StoredProfileRow {
  id: string;
  org_id: string | null;
  scope: string | null;
  owner_user_id: string | null;
  name: string | null;
  profile_json: unknown;
  is_active: number | null;
  created_at: string | null;
  updated_at: string | null;
}

/** A stored row as the page and the cases use it; null for a row to skip. */
export function parseProfileRow(row: StoredProfileRow): ProfileRow | null {
  const profile = parseProfileJson(row.profile_json);
  if (!profile) return null;
  return {
    id: row.id,
    orgId: row.org_id ?? "",
    scope: row.scope === "user" ? "user" : "org",
    ownerUserId: row.owner_user_id,
    name: row.name ?? "",
    isActive: Number(row.is_active) === 1,
    createdAt: row.created_at ?? "",
    updatedAt: row.updated_at ?? "",
    profile,
  };
}
