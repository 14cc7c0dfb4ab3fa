// Diagnostics: one bundle of logs, versions and settings, saved where the user says.
import { useState } from "react";

import { errorText } from "../../../foundation/native";
import { Section } from "../parts";
import { exportDiagnostics } from "./diagnostics";
import { DIAGNOSTICS_HINT, notWrittenText, writtenText } from "./generalTexts";

export function DiagnosticsSection() {
  const [busy, setBusy] = useState(false);
  const [result, setResult] = useState<{ text: string; failed: boolean } | null>(null);

  const write = async () => {
    setBusy(true);
    setResult(null);
    try {
      const written = await exportDiagnostics();
      if (written) setResult({ text: writtenText(written.path, written.files), failed: false });
    } catch (e) {
      setResult({ text: notWrittenText(errorText(e)), failed: true });
    } finally {
      setBusy(false);
    }
  };

  return (
    <Section title="Diagnostics" hint={DIAGNOSTICS_HINT}>
      <div className="settings-actions">
        <button className="button" disabled={busy} onClick={() => void write()}>
          {busy ? "Writing..." : "Export diagnostics"}
        </button>
        {result && (
          <span className={result.failed ? "failed" : "muted"} role="status">
            {result.text}
          </span>
        )}
      </div>
    </Section>
  );
}
