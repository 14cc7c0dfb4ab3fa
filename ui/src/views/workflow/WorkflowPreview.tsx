// The right-hand column: a sample case laid out as the profile shapes it,
// with the fields recorded on each item, and the service report's headings.
import type { ReactNode } from "react";

import { labelOf, sourceText, type FieldDef, type WorkflowProfile } from "../../workflow/profile";
import { sectionOrder } from "../../workflow/sectionOrder";
import { upperFirst } from "./workflowTexts";

const SAMPLE = {
  title: "Overlay drift on tool 3 (sample)",
  finding: "Stage temperature 0.4 C above spec during the affected lots",
  hypothesis: "Thermal drift of the stage",
  step: "Compare the stage temperature log against the overlay timestamps",
};

function FieldList({ item, fields }: { item: string; fields: readonly FieldDef[] }) {
  const named = fields.filter((f) => f.label.trim() !== "");
  if (named.length === 0) return null;
  return (
    <div className="preview-fields">
      <span className="preview-fields-head">With each {item}</span>
      <ul>
        {named.map((f) => (
          <li key={f.key}>
            {f.label.trim()}
            {f.required && <span className="muted"> · asked for</span>}
          </li>
        ))}
      </ul>
    </div>
  );
}

function PreviewSection({ heading, entry, children }: { heading: string; entry?: string; children?: ReactNode }) {
  return (
    <section className="preview-section">
      <h5>{heading}</h5>
      {entry && <p className="preview-entry">{entry}</p>}
      {children}
    </section>
  );
}

function CaseSection({ sectionKey, profile }: { sectionKey: string; profile: WorkflowProfile }) {
  const label = (key: string) => labelOf(profile, key);
  switch (sectionKey) {
    case "findings":
      return (
        <PreviewSection heading={`${label("findings")} (1)`} entry={`F1 ${SAMPLE.finding}`}>
          <FieldList item={label("finding")} fields={profile.finding_fields} />
        </PreviewSection>
      );
    case "evidence_grid":
      return <PreviewSection heading={label("evidence_grid")} entry="F1 supports H1, strong" />;
    case "hypotheses":
      return <PreviewSection heading={`${upperFirst(label("hypotheses"))} (1)`} entry={`H1 ${SAMPLE.hypothesis}`} />;
    case "diagnostic_steps":
      return (
        <PreviewSection heading={`${label("diagnostic_steps")} (0/1)`} entry={SAMPLE.step}>
          <FieldList item={label("diagnostic_step")} fields={profile.step_fields} />
        </PreviewSection>
      );
    case "conclusion":
      return <PreviewSection heading={label("conclusion")} />;
    default: {
      const section = profile.sections.find((s) => s.key === sectionKey);
      if (!section) return null;
      const name = section.name.trim();
      return (
        <PreviewSection heading={`${name || "Unnamed section"} (1)`} entry={`Sample entry for ${name || "this section"}`}>
          <FieldList item="entry" fields={section.fields} />
        </PreviewSection>
      );
    }
  }
}

export function WorkflowPreview({ heading, profile }: { heading: string; profile: WorkflowProfile }) {
  const report = profile.report?.sections ?? [];
  return (
    <div className="workflow-preview">
      <h4 className="preview-title">{heading}</h4>
      <div className="preview-case">
        <p className="preview-case-title">{SAMPLE.title}</p>
        {sectionOrder(profile).map((key) => (
          <CaseSection key={key} sectionKey={key} profile={profile} />
        ))}
      </div>
      <div className="preview-report">
        <h5>{upperFirst(labelOf(profile, "service_report"))}</h5>
        {report.length === 0 ? (
          <p className="muted">No layout set: Zelt drafts the report from the case as it does today.</p>
        ) : (
          <ol>
            {report.map((s) => (
              <li key={s.key}>
                <span className="preview-report-heading">{s.title.trim() || "Untitled heading"}</span>
                <span className="muted"> · {sourceText(s.source, profile.sections) ?? "a section that no longer exists"}</span>
                {s.source === "static" && s.body && <pre className="preview-static">{s.body}</pre>}
              </li>
            ))}
          </ol>
        )}
      </div>
    </div>
  );
}
