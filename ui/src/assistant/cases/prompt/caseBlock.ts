// The case as the system prompt carries it while the case is active: what it
// holds so far, the investigation protocol, and what the workflow in force
// asks of the assistant. The critique reads the same lines without the
// protocol.
import { DEFAULT_LABELS, labelOf, type FieldDef, type ReportSection, type WorkflowProfile } from "../../../workflow/profile";
import { sectionOfSource } from "../../../workflow/profile";
import type { Investigation } from "../model/caseTypes";
import { describeHeader } from "../model/header";
import { checkBox, citationText, fieldsInBraces, percent, sectionsWithEntries, statusText } from "./caseText";

export interface CaseBlockInput {
  case: Investigation;
  subCases: readonly Investigation[];
  profile: WorkflowProfile;
}

export const CONCLUDED_NOTE =
  "This case is CONCLUDED. To do more work on it, call open_investigation with this exact title to REOPEN it (its prior conclusion is kept as history). Open a NEW case only for a genuinely different problem. set_case_header works on it without reopening; whether a confirmed fix held is recorded with set_case_header fix_held, never by reopening.";

/** Title, status and header. */
export function caseSummaryLines(c: Investigation): string[] {
  const header = describeHeader(c.header);
  return [
    `Title: ${c.title}`,
    `Status: ${statusText(c)}`,
    header ? `Case header: ${header}` : "Case header: nothing recorded yet (set_case_header).",
  ];
}

/** What the case holds: findings, hypotheses with their grid, steps, custom sections, sub-cases, the conclusion. */
export function caseContentLines({ case: c, subCases, profile }: CaseBlockInput): string[] {
  const lines: string[] = [];
  if (c.findings.length > 0) {
    lines.push(`${labelOf(profile, "findings")} so far:`);
    c.findings.forEach((f, i) => lines.push(`F${i + 1}. ${f.text}${citationText(f)}${fieldsInBraces(f.fields)}`));
  }
  if (c.hypotheses.length > 0) {
    lines.push(`Current ${labelOf(profile, "hypotheses")} (ranked):`);
    c.hypotheses.forEach((h, i) => lines.push(`${i + 1}. ${h.id} (${percent(h)}) ${h.claim}${h.causal_chain ? ` | chain: ${h.causal_chain}` : ""}`));
  }
  // Links to a hypothesis no longer proposed stay on the finding but leave the grid.
  const current = new Set(c.hypotheses.map((h) => h.id));
  const linked = c.findings
    .map((f, i) => ({ n: i + 1, links: (f.links ?? []).filter((l) => current.has(l.hypothesis)) }))
    .filter((f) => f.links.length > 0);
  if (linked.length > 0) {
    lines.push("Evidence grid (finding: hypothesis, relation, strength):");
    for (const f of linked) lines.push(`F${f.n}: ${f.links.map((l) => `${l.hypothesis} (${l.relation}, ${l.strength})`).join("; ")}`);
  }
  if (c.steps.length > 0) {
    lines.push(`${labelOf(profile, "diagnostic_steps")}:`);
    c.steps.forEach((s, i) => lines.push(`${i + 1}. ${checkBox(s)} ${s.step}${fieldsInBraces(s.fields)}`));
  }
  for (const section of sectionsWithEntries(c, profile)) {
    lines.push(`${section.name} so far:`);
    section.entries.forEach((e, i) => lines.push(`${i + 1}. ${e.text}${fieldsInBraces(e.fields)}`));
  }
  if (subCases.length > 0) {
    lines.push("Sub-investigations:");
    for (const s of subCases) lines.push(`- ${s.title} (${s.status}${s.outcome ? `, ${s.outcome}` : ""})`);
  }
  if (c.conclusion.trim() !== "") lines.push(`${labelOf(profile, "conclusion")} draft: ${c.conclusion}`);
  return lines;
}

// The plain words of the labels the vocabulary line may rename.
const VOCABULARY: readonly [string, string][] = [
  ["findings", "findings"],
  ["hypotheses", "hypotheses"],
  ["diagnostic_steps", "diagnostic steps"],
  ["conclusion", "the conclusion"],
  ["service_report", "the service report"],
];

function vocabularyText(profile: WorkflowProfile): string | null {
  const renamed = VOCABULARY.filter(([key]) => {
    const label = profile.labels[key]?.trim();
    return !!label && label !== DEFAULT_LABELS[key];
  }).map(([key, words]) => `${words} are called "${profile.labels[key]!.trim()}"`);
  return renamed.length > 0 ? `Vocabulary at this company: ${renamed.join("; ")}. Use these words with the user; tool names are unchanged.` : null;
}

const fieldText = (f: FieldDef): string => {
  const notes = [f.label, ...(f.required ? [] : ["optional"]), ...(f.type && f.type !== "text" ? [f.type] : [])];
  return `${f.key} (${notes.join(", ")})`;
};
const fieldList = (fields: readonly FieldDef[]): string => fields.map(fieldText).join("; ");

const REPORT_SOURCE_WORDS: Readonly<Record<string, string>> = {
  intake: "the symptom and equipment as reported",
  findings: "the recorded findings with their citations",
  hypotheses: "the ranked hypotheses",
  steps: "the diagnostic steps",
  steps_done: "the diagnostic steps that were performed and what they showed",
  conclusion: "the conclusion",
  free: "your own drafting",
};

function reportSectionText(s: ReportSection, profile: WorkflowProfile): string {
  if (s.source === "static") return `"${s.title}" from copy the fixed text given here verbatim. Text: "${s.body ?? ""}"`;
  const key = sectionOfSource(s.source);
  if (key !== null) {
    const name = profile.sections.find((c) => c.key === key)?.name ?? key;
    return `"${s.title}" from the entries of the "${name}" section`;
  }
  return `"${s.title}" from ${REPORT_SOURCE_WORDS[s.source] ?? REPORT_SOURCE_WORDS.free}`;
}

/** The texts of the profile in force, each when it applies; nothing for the default profile. */
export function profileTexts(profile: WorkflowProfile): string[] {
  const texts: string[] = [];
  const vocabulary = vocabularyText(profile);
  if (vocabulary) texts.push(vocabulary);
  if (profile.finding_fields.length > 0)
    texts.push(
      `Every record_finding must include fields_json with: ${fieldList(profile.finding_fields)}. Ask the user for a required value you do not have rather than inventing it.`,
    );
  if (profile.step_fields.length > 0) texts.push(`Every item in set_diagnostic_steps may carry a "fields" object with: ${fieldList(profile.step_fields)}.`);
  if (profile.sections.length > 0) {
    const lines = ["This workflow keeps these additional sections on the case, beyond findings, hypotheses, diagnostic steps and the conclusion:"];
    profile.sections.forEach((s, i) => {
      const purpose = s.purpose.trim() || "no purpose given";
      const fields = s.fields.length > 0 ? ` Fields: ${fieldList(s.fields)}.` : "";
      lines.push(`${i + 1}. "${s.name}" (key: ${s.key}): ${purpose}${fields}`);
    });
    lines.push("When you learn something that belongs in one of them, call record_section_entry with that section's key; do not put it in findings instead.");
    texts.push(lines.join("\n"));
  }
  const report = profile.report?.sections ?? [];
  if (report.length > 0) {
    const lines = [
      `The ${labelOf(profile, "service_report")} saved with save_deliverable has exactly these sections, in this order, as markdown headings with these exact titles:`,
    ];
    report.forEach((s, i) => lines.push(`${i + 1}. ${reportSectionText(s, profile)}`));
    texts.push(lines.join("\n"));
  }
  return texts;
}

/** The whole block: the case, the protocol, then the workflow's texts. */
export function caseBlockText(input: CaseBlockInput, protocolLines: readonly string[]): string {
  const c = input.case;
  const lines = ["## ACTIVE INVESTIGATION", ...caseSummaryLines(c)];
  if (c.status !== "active") lines.push(CONCLUDED_NOTE);
  lines.push(...caseContentLines(input), "", "## INVESTIGATION PROTOCOL", ...protocolLines);
  for (const text of profileTexts(input.profile)) lines.push("", text);
  return lines.join("\n");
}
