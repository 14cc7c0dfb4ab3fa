// Data on this computer: the application-data folder, and "Copy".
import { useEffect, useState } from "react";

import { dataDir, errorText } from "../../../foundation/native";
import { Section } from "../parts";
import { COPIED_MS, DATA_HINT } from "./generalTexts";

export function DataFolderSection() {
  const [folder, setFolder] = useState<string | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);

  useEffect(() => {
    let live = true;
    dataDir().then(
      (path) => live && setFolder(path),
      (e) => live && setFailure(errorText(e)),
    );
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const copy = () => {
    if (folder === null) return;
    navigator.clipboard.writeText(folder).then(
      () => setCopied(true),
      (e) => setFailure(errorText(e)),
    );
  };

  return (
    <Section title="Data on this computer" hint={DATA_HINT}>
      <div className="settings-actions">
        <code className="settings-path" aria-label="Data folder">
          {folder ?? (failure === null ? "…" : "")}
        </code>
        <button className="button" disabled={folder === null} onClick={copy}>
          {copied ? "Copied" : "Copy"}
        </button>
      </div>
      {failure && <p className="failed">{failure}</p>}
    </Section>
  );
}
