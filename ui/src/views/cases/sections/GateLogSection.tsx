// The searches the retrieval gate let through while the case had no current
// mechanism map, each with its kind, tool, query and time.
import type { GateLogEntry } from "../../../assistant/retrieval/gateLog";
import { formatDateTime } from "../../../foundation/data";
import { gateKindWord, gateToolWord, SECTION_TEXTS } from "../caseTexts";
import { CaseSection } from "./parts";

/** "{tool word}{ for "{query}"}, {local time}" */
export function gateEntryLine(entry: GateLogEntry): string {
  const query = entry.query ? ` for "${entry.query}"` : "";
  const time = formatDateTime(entry.at);
  return `${gateToolWord(entry.tool)}${query}${time ? `, ${time}` : ""}`;
}

export function GateLogSection({ log }: { log: readonly GateLogEntry[] }) {
  if (log.length === 0) return null;
  return (
    <CaseSection heading={SECTION_TEXTS.gateLog(log.length)}>
      <p className="case-section-lead">{SECTION_TEXTS.gateLogLead}</p>
      <ul className="case-gate-log">
        {log.map((entry, i) => (
          <li key={entry.id || i}>
            <p>
              <span className="case-gate-kind">{gateKindWord(entry.kind)}:</span> {entry.detail}
            </p>
            <p className="case-gate-meta">{gateEntryLine(entry)}</p>
          </li>
        ))}
      </ul>
    </CaseSection>
  );
}
