// Calculations: whether the Python runtime is here, its download's progress,
// and the button that starts or retries it.
import { Section } from "../parts";
import { CALCULATIONS_HINT } from "./generalTexts";
import {
  downloadingText,
  NOT_DOWNLOADED_TEXT,
  progressPercent,
  READY_TEXT,
  stoppedText,
  usePythonRuntime,
} from "./pythonRuntime";

export function CalculationsSection() {
  const { status, failure, install } = usePythonRuntime();
  let body;
  if (status === null) {
    body = <p className="muted">{failure === null ? "Looking for the Python runtime…" : ""}</p>;
  } else if (status.installed) {
    body = <p>{READY_TEXT}</p>;
  } else if (status.installing && !status.error) {
    const percent = progressPercent(status);
    body = (
      <>
        <p>{downloadingText(status)}</p>
        <div className="settings-progress" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
          <div style={{ width: `${percent}%` }} />
        </div>
      </>
    );
  } else {
    body = (
      <div className="settings-actions">
        <span className={status.error ? "failed" : undefined}>{status.error ? stoppedText(status.error) : NOT_DOWNLOADED_TEXT}</span>
        <button className="button" onClick={install}>
          {status.error ? "Try again" : "Download now"}
        </button>
      </div>
    );
  }
  return (
    <Section title="Calculations" hint={CALCULATIONS_HINT}>
      {body}
      {failure && <p className="failed">{failure}</p>}
    </Section>
  );
}
