// The editor's working copy of a profile, the checks a save runs in order,
// and the profile a checked draft becomes.
import type { ProfileStart } from "./examples";
import { deriveKeys, newDraftKey } from "./keys";
import {
  BUILT_IN_SECTIONS,
  GUIDE_LIMIT,
  sectionOfSource,
  sectionSource,
  type CustomSection,
  type FieldDef,
  type ProfileGuide,
  type ProfileRow,
  type ProfileScope,
  type ReportSection,
  type WorkflowProfile,
} from "./profile";
import { sectionOrder } from "./sectionOrder";

export interface ProfileDraft {
  /** Null until first saved. */
  id: string | null;
  name: string;
  scope: ProfileScope;
  labels: Record<string, string>;
  findingFields: FieldDef[];
  stepFields: FieldDef[];
  sections: CustomSection[];
  /** Every section key, built-in and custom, in the case's order. */
  order: string[];
  reportTitle?: string;
  report: ReportSection[];
  guide: ProfileGuide;
}

const copyFields = (fields: readonly FieldDef[]): FieldDef[] => fields.map((f) => ({ ...f }));

export function draftOf(start: ProfileStart | ProfileRow): ProfileDraft {
  const { profile } = start;
  return {
    id: "id" in start ? start.id : null,
    name: start.name,
    scope: start.scope,
    labels: { ...profile.labels },
    findingFields: copyFields(profile.finding_fields),
    stepFields: copyFields(profile.step_fields),
    sections: profile.sections.map((s) => ({ ...s, fields: copyFields(s.fields) })),
    order: sectionOrder(profile),
    reportTitle: profile.report?.title,
    report: (profile.report?.sections ?? []).map((s) => ({ ...s })),
    guide: { reading: "", filing: "", indexing: "", ...profile.reading_guide },
  };
}

export const emptyField = (): FieldDef => ({ key: newDraftKey(), label: "", required: false });
export const emptySection = (): CustomSection => ({ key: newDraftKey(), name: "", purpose: "", fields: [] });

/** A new heading's key: the first "section_{n}" not yet used. */
export function newHeading(report: readonly ReportSection[]): ReportSection {
  let n = report.length + 1;
  while (report.some((s) => s.key === `section_${n}`)) n += 1;
  return { key: `section_${n}`, title: "", source: "free" };
}

const blank = (text: string | undefined): boolean => (text ?? "").trim() === "";

/** The first reason the draft cannot be saved, or null. */
export function saveRefusal(draft: ProfileDraft): string | null {
  const fields = [...draft.findingFields, ...draft.stepFields, ...draft.sections.flatMap((s) => s.fields)];
  if (blank(draft.name)) return "Give this workflow a name.";
  if (fields.some((f) => blank(f.label))) return "Every item to record needs a name.";
  if (draft.sections.some((s) => blank(s.name))) return "Every section needs a name.";
  if (draft.sections.some((s) => blank(s.purpose))) return "Every added section needs a purpose: it is how Zelt decides what belongs there.";
  if (draft.report.some((s) => blank(s.title))) return "Every report section needs a heading.";
  return null;
}

function fieldsWithKeys(fields: readonly FieldDef[]): FieldDef[] {
  const keys = deriveKeys(fields.map((f) => ({ key: f.key, name: f.label.trim() })));
  return fields.map((f, i) => ({ key: keys[i], label: f.label.trim(), required: f.required, ...(f.type ? { type: f.type } : {}) }));
}

const cut = (text: string): string => text.slice(0, GUIDE_LIMIT);

/** The profile a draft that passed `saveRefusal` is stored as. */
export function profileOfDraft(draft: ProfileDraft): WorkflowProfile {
  const sectionKeys = deriveKeys(
    draft.sections.map((s) => ({ key: s.key, name: s.name.trim() })),
    BUILT_IN_SECTIONS,
  );
  const renamed = new Map(draft.sections.map((s, i) => [s.key, sectionKeys[i]]));
  const sections = draft.sections.map((s, i) => ({
    key: sectionKeys[i],
    name: s.name.trim(),
    purpose: s.purpose.trim(),
    fields: fieldsWithKeys(s.fields),
  }));
  const labels = Object.fromEntries(
    Object.entries(draft.labels)
      .map(([k, v]) => [k, v.trim()] as const)
      .filter(([, v]) => v !== ""),
  );
  const report = draft.report.map((s) => {
    const from = sectionOfSource(s.source);
    const source = from !== null && renamed.has(from) ? sectionSource(renamed.get(from) as string) : s.source;
    const heading: ReportSection = { key: s.key, title: s.title.trim(), source };
    if (source === "static") heading.body = s.body ?? "";
    return heading;
  });
  const profile: WorkflowProfile = {
    labels,
    finding_fields: fieldsWithKeys(draft.findingFields),
    step_fields: fieldsWithKeys(draft.stepFields),
    sections,
    section_order: draft.order.map((k) => renamed.get(k) ?? k),
    report: report.length === 0 ? null : draft.reportTitle !== undefined ? { title: draft.reportTitle, sections: report } : { sections: report },
  };
  const guide = { reading: cut(draft.guide.reading), filing: cut(draft.guide.filing), indexing: cut(draft.guide.indexing) };
  if (draft.scope === "org" && !(blank(guide.reading) && blank(guide.filing) && blank(guide.indexing))) profile.reading_guide = guide;
  return profile;
}

/** The profile the preview shows of a draft being edited, before any check. */
export function previewOfDraft(draft: ProfileDraft): WorkflowProfile {
  return {
    labels: draft.labels,
    finding_fields: draft.findingFields,
    step_fields: draft.stepFields,
    sections: draft.sections,
    section_order: draft.order,
    report: draft.report.length === 0 ? null : { sections: draft.report },
  };
}
