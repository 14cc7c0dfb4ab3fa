// "How your service report is laid out": the report's name and its numbered
// headings, each filled from a part of the case or from fixed text.
import { newHeading, type ProfileDraft } from "../../workflow/draft";
import { DEFAULT_LABELS, REPORT_SOURCES, sectionOfSource, sectionSource, type ReportSection } from "../../workflow/profile";
import { Section } from "../settings/parts";
import { moved, removed, replaced } from "./listEdits";
import { MoveButtons } from "./MoveButtons";

const REPORT_HINT =
  "Zelt writes the saved report with exactly these headings, in this order, each filled from a part of the case. The preview on the right shows the result.";
export const ORPHAN_SOURCE = "a section that no longer exists";
export const ORPHAN_WARNING = "The section this heading was filled from was removed. Choose another source, or remove the heading.";

function HeadingRow({
  heading,
  index,
  draft,
  onEdit,
  onMove,
  onRemove,
}: {
  heading: ReportSection;
  index: number;
  draft: ProfileDraft;
  onEdit: (h: ReportSection) => void;
  onMove: (by: -1 | 1) => void;
  onRemove: () => void;
}) {
  const fromSection = sectionOfSource(heading.source);
  const orphan = fromSection !== null && !draft.sections.some((s) => s.key === fromSection);
  return (
    <li className="workflow-card">
      <span className="workflow-heading-number">{index + 1}</span>
      <div className="workflow-card-body">
        <div className="workflow-card-head">
          <input
            className="workflow-input workflow-card-name"
            aria-label={`Heading ${index + 1}`}
            placeholder="Heading, e.g. Root cause"
            value={heading.title}
            onChange={(e) => onEdit({ ...heading, title: e.target.value })}
          />
          <button className="button small quiet" onClick={onRemove}>
            Remove this heading
          </button>
        </div>
        <label className="workflow-inline-field">
          <span className="muted">Filled from</span>
          <select className="workflow-input" value={heading.source} onChange={(e) => onEdit({ ...heading, source: e.target.value })}>
            {REPORT_SOURCES.map((s) => (
              <option key={s.source} value={s.source}>
                {s.text}
              </option>
            ))}
            {draft.sections.map((s) => (
              <option key={s.key} value={sectionSource(s.key)}>
                {`the "${s.name.trim() || "unnamed section"}" entries`}
              </option>
            ))}
            {orphan && <option value={heading.source}>{ORPHAN_SOURCE}</option>}
          </select>
        </label>
        {orphan && <p className="workflow-warning">{ORPHAN_WARNING}</p>}
        {heading.source === "static" && (
          <textarea
            className="workflow-input workflow-textarea"
            aria-label={`Fixed text of heading ${index + 1}`}
            rows={2}
            value={heading.body ?? ""}
            onChange={(e) => onEdit({ ...heading, body: e.target.value })}
          />
        )}
      </div>
      <MoveButtons index={index} count={draft.report.length} onMove={onMove} />
    </li>
  );
}

export function ReportEditor({ draft, onChange }: { draft: ProfileDraft; onChange: (d: ProfileDraft) => void }) {
  const setReport = (report: ReportSection[]) => onChange({ ...draft, report });
  return (
    <Section title="How your service report is laid out" hint={REPORT_HINT}>
      <label className="workflow-inline-field">
        <span className="muted">Report is called</span>
        <input
          className="workflow-input"
          placeholder={DEFAULT_LABELS.service_report}
          value={draft.labels.service_report ?? ""}
          onChange={(e) => onChange({ ...draft, labels: { ...draft.labels, service_report: e.target.value } })}
        />
      </label>
      {draft.report.length === 0 ? (
        <p className="muted">No layout yet: Zelt drafts the report from the case as it does today. Add a heading to start.</p>
      ) : (
        <ol className="workflow-cards">
          {draft.report.map((heading, i) => (
            <HeadingRow
              key={heading.key}
              heading={heading}
              index={i}
              draft={draft}
              onEdit={(h) => setReport(replaced(draft.report, i, h))}
              onMove={(by) => setReport(moved(draft.report, i, by))}
              onRemove={() => setReport(removed(draft.report, i))}
            />
          ))}
        </ol>
      )}
      <button className="settings-link" onClick={() => setReport([...draft.report, newHeading(draft.report)])}>
        Add a heading
      </button>
    </Section>
  );
}
