// The service report of a case, laid out by the workflow's report template:
// one heading per template section, each filled from its part of the case.
import { labelOf, sectionOfSource, type ReportSection, type WorkflowProfile } from "../../../workflow/profile";
import type { Investigation } from "../model/caseTypes";
import { capitalized, checkBox, citationText, fieldsInParentheses, percent, statusText } from "./caseText";

/** The layout when the workflow sets none: the case's own parts in their usual order. */
export function defaultReportSections(profile: WorkflowProfile): ReportSection[] {
  return [
    { key: "intake", title: "Symptom and equipment", source: "intake" },
    { key: "findings", title: labelOf(profile, "findings"), source: "findings" },
    { key: "hypotheses", title: capitalized(labelOf(profile, "hypotheses")), source: "hypotheses" },
    { key: "steps", title: labelOf(profile, "diagnostic_steps"), source: "steps" },
    { key: "conclusion", title: labelOf(profile, "conclusion"), source: "conclusion" },
  ];
}

function sectionBody(c: Investigation, s: ReportSection): string {
  switch (s.source) {
    case "intake":
      return c.status ? `${c.title}\n\nStatus: ${statusText(c)}` : c.title;
    case "findings":
      return c.findings.length > 0
        ? c.findings.map((f) => `- ${f.text}${citationText(f)}${fieldsInParentheses(f.fields)}`).join("\n")
        : "_No findings recorded._";
    case "hypotheses":
      return c.hypotheses.length > 0
        ? c.hypotheses.map((h, i) => `${i + 1}. ${h.claim} (${percent(h)})${h.causal_chain ? `\n   Chain: ${h.causal_chain}` : ""}`).join("\n")
        : "_No hypotheses yet._";
    case "steps":
      return c.steps.length > 0 ? c.steps.map((st, i) => `${i + 1}. ${checkBox(st)} ${st.step}`).join("\n") : "_No diagnostic steps yet._";
    case "steps_done": {
      const done = c.steps.filter((st) => st.done);
      return done.length > 0
        ? done.map((st) => `- ${st.step}${st.checks_hypothesis ? ` (checked: ${st.checks_hypothesis})` : ""}`).join("\n")
        : "_No steps performed yet._";
    }
    case "conclusion":
      return c.conclusion.trim() !== "" ? c.conclusion : "_Not concluded yet._";
    case "static":
      return s.body ?? "";
    default: {
      const key = sectionOfSource(s.source);
      if (key === null) return "_Drafted by Zelt when the report is saved._";
      const entries = c.customSections[key] ?? [];
      return entries.length > 0 ? entries.map((e) => `- ${e.text}${fieldsInParentheses(e.fields)}`).join("\n") : "_Nothing recorded here yet._";
    }
  }
}

/** The report as Markdown, ending with a line end. */
export function serviceReport(c: Investigation, profile: WorkflowProfile): string {
  const sections = profile.report?.sections.length ? profile.report.sections : defaultReportSections(profile);
  const parts = [`# ${capitalized(labelOf(profile, "service_report"))}: ${c.title}`];
  for (const s of sections) parts.push(`## ${s.title}\n\n${sectionBody(c, s)}`);
  return `${parts.join("\n\n")}\n`;
}
