// What a workflow profile holds, and the built-in parts every profile starts
// from: the five sections Zelt's reasoning writes into, their default names,
// the report sources, and the default profile that applies without any.

export const FIELD_TYPES = ["text", "number", "date"] as const;
export type FieldType = (typeof FIELD_TYPES)[number];

export interface FieldDef {
  key: string;
  label: string;
  /** The assistant must ask for it when it does not know it. */
  required: boolean;
  /** What a value must be; text when absent. */
  type?: FieldType;
}

export interface CustomSection {
  key: string;
  name: string;
  /** What belongs there, in one line: the assistant reads it to decide. */
  purpose: string;
  fields: FieldDef[];
}

export interface ReportSection {
  key: string;
  title: string;
  /** A report source: a built-in name, "static", or "section:{key}". */
  source: string;
  body?: string;
}

export interface ReportLayout {
  title?: string;
  sections: ReportSection[];
}

export interface ProfileGuide {
  reading: string;
  filing: string;
  indexing: string;
}

export interface WorkflowProfile {
  labels: Record<string, string>;
  finding_fields: FieldDef[];
  step_fields: FieldDef[];
  sections: CustomSection[];
  section_order: string[];
  report: ReportLayout | null;
  reading_guide?: ProfileGuide;
}

export type ProfileScope = "org" | "user";

/** One stored profile, parsed. */
export interface ProfileRow {
  id: string;
  orgId: string;
  scope: ProfileScope;
  ownerUserId: string | null;
  name: string;
  isActive: boolean;
  createdAt: string;
  updatedAt: string;
  profile: WorkflowProfile;
}

export const BUILT_IN_SECTIONS = ["findings", "evidence_grid", "hypotheses", "diagnostic_steps", "conclusion"] as const;
export type BuiltInSection = (typeof BUILT_IN_SECTIONS)[number];

export const isBuiltInSection = (key: string): key is BuiltInSection => (BUILT_IN_SECTIONS as readonly string[]).includes(key);

/** The names a case uses until a profile's labels replace them. */
export const DEFAULT_LABELS: Readonly<Record<string, string>> = {
  finding: "finding",
  findings: "Findings",
  hypothesis: "hypothesis",
  hypotheses: "hypotheses",
  diagnostic_step: "diagnostic step",
  diagnostic_steps: "Diagnostic steps",
  conclusion: "Conclusion",
  service_report: "service report",
  evidence_grid: "Evidence grid",
};

/** A label of the profile, else its default. */
export const labelOf = (profile: WorkflowProfile, key: string): string => profile.labels[key] || DEFAULT_LABELS[key] || key;

export const DEFAULT_PROFILE_ID = "zelt-default";

export const emptyProfile = (): WorkflowProfile => ({
  labels: {},
  finding_fields: [],
  step_fields: [],
  sections: [],
  section_order: [],
  report: null,
});

/** What applies when neither the user nor the space has an active profile. */
export const DEFAULT_PROFILE: ProfileRow = {
  id: DEFAULT_PROFILE_ID,
  orgId: "",
  scope: "org",
  ownerUserId: null,
  name: "Zelt default",
  isActive: false,
  createdAt: "",
  updatedAt: "",
  profile: emptyProfile(),
};

export const isDefaultProfile = (row: ProfileRow): boolean => row.id === DEFAULT_PROFILE_ID;

/** The sources a report heading can be filled from, with how the editor names them. */
export const REPORT_SOURCES: readonly { source: string; text: string }[] = [
  { source: "intake", text: "the symptom and equipment" },
  { source: "findings", text: "the findings" },
  { source: "hypotheses", text: "the ranked hypotheses" },
  { source: "steps", text: "all diagnostic steps" },
  { source: "steps_done", text: "the steps that were performed" },
  { source: "conclusion", text: "the conclusion" },
  { source: "free", text: "Zelt writes this" },
  { source: "static", text: "fixed text you provide" },
];

export const SECTION_SOURCE_PREFIX = "section:";
export const sectionSource = (key: string): string => `${SECTION_SOURCE_PREFIX}${key}`;
export const sectionOfSource = (source: string): string | null =>
  source.startsWith(SECTION_SOURCE_PREFIX) ? source.slice(SECTION_SOURCE_PREFIX.length) : null;

/** How a source reads; a custom section's by its name. */
export function sourceText(source: string, sections: readonly CustomSection[]): string | null {
  const key = sectionOfSource(source);
  if (key !== null) {
    const section = sections.find((s) => s.key === key);
    if (!section) return null;
    return `the "${section.name.trim() || "unnamed section"}" entries`;
  }
  return REPORT_SOURCES.find((s) => s.source === source)?.text ?? null;
}

export const GUIDE_LIMIT = 4_000;
