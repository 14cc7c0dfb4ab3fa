// The reading log: the job's steps by group, open while the reading runs and
// folded otherwise until clicked; the last line turns while it runs.
import { useState } from "react";

import { formatTimeWithSeconds } from "../../../foundation/data";
import type { JobStepEntry } from "../shared/documentReads";
import { READING_TEXTS } from "../shared/texts";
import { groupReadingSteps } from "./groupReadingSteps";

const timeOf = (at: string): string => formatTimeWithSeconds(at);

export function ReadingLog({ steps, running }: { steps: readonly JobStepEntry[]; running: boolean }) {
  const [open, setOpen] = useState(false);
  const lines = groupReadingSteps(steps);
  if (lines.length === 0) return null;
  const shown = running || open;
  return (
    <div className="reading-log">
      <button type="button" className="reading-log-toggle" aria-expanded={shown} onClick={() => setOpen(!shown)} disabled={running}>
        <span className={`fold-arrow${shown ? " open" : ""}`} aria-hidden="true">
          ▸
        </span>
        {READING_TEXTS.log(lines.length)}
      </button>
      {shown && (
        <ol className="reading-log-lines">
          {lines.map((l, i) => {
            const last = i === lines.length - 1;
            return (
              <li key={`${i}-${l.step}`} className={last && running ? "current" : undefined}>
                <span className={`reading-log-mark${last && running ? " spinning" : ""}`} aria-hidden="true" />
                <span className="reading-log-step">{l.step}</span>
                <span className="reading-log-time">{timeOf(l.at)}</span>
              </li>
            );
          })}
        </ol>
      )}
    </div>
  );
}
