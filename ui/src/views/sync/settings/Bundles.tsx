// A space as one zip file, for a laptop that cannot reach the repository:
// exported where the user chooses and imported from a file the user picks,
// each followed by what it carried.
import { useState } from "react";

import { invalidateEverything } from "../../../foundation/data";
import { errorText, openDialog, saveDialog, syncExportBundle, syncImportBundle } from "../../../foundation/native";
import { afterIncoming } from "../../../sync/afterIncoming";
import { defaultBundleName, summarizeExport, summarizeImport, type SummaryLine } from "../../../sync/summaries";
import { formatDateTime } from "../../../foundation/data/conventions/ago";
import { ErrorLine } from "../parts";
import { BUNDLE_LEAD, laptopName } from "../syncTexts";

const BUNDLE_TITLE = BUNDLE_LEAD.slice(0, BUNDLE_LEAD.indexOf(":") + 1);
const BUNDLE_FILTERS = [{ name: "Zelt bundle", extensions: ["zip"] }];

interface Outcome {
  title: string;
  detail: string | null;
  lines: SummaryLine[];
}

export function Bundles({ space, onChanged }: { space: string; onChanged: () => void }) {
  const [working, setWorking] = useState<"export" | "import" | null>(null);
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const [error, setError] = useState<string | null>(null);

  async function run(kind: "export" | "import", step: () => Promise<Outcome | null>) {
    setWorking(kind);
    setError(null);
    try {
      const done = await step();
      if (done) {
        setOutcome(done);
        onChanged();
      }
    } catch (e) {
      setError(`${kind === "export" ? "Export failed" : "Import failed"}: ${errorText(e)}`);
    } finally {
      setWorking(null);
    }
  }

  const exportBundle = () =>
    run("export", async () => {
      const path = await saveDialog({ defaultPath: defaultBundleName(), filters: BUNDLE_FILTERS });
      if (!path) return null;
      const report = await syncExportBundle(space, path);
      return { title: "Bundle written", detail: path, lines: summarizeExport(report) };
    });

  const importBundle = () =>
    run("import", async () => {
      const chosen = await openDialog({ multiple: false, filters: BUNDLE_FILTERS });
      const path = Array.isArray(chosen) ? chosen[0] : chosen;
      if (!path) return null;
      const report = await syncImportBundle(space, path);
      if (report.changed) {
        await invalidateEverything();
        void afterIncoming(space);
      }
      const machine = report.bundle?.machine_name ? laptopName(report.bundle.machine_name) : "another laptop";
      return {
        title: `Imported from ${machine} (exported ${formatDateTime(report.bundle?.exported_at)})`,
        detail: null,
        lines: summarizeImport(report),
      };
    });

  return (
    <section className="sync-sub" aria-label="Bundle">
      <p>
        <strong>{BUNDLE_TITLE}</strong> {BUNDLE_LEAD.slice(BUNDLE_TITLE.length + 1)}
      </p>
      <div className="sync-actions">
        <button className="button" disabled={working !== null} onClick={() => void exportBundle()}>
          {working === "export" ? "Working" : "Export bundle"}
        </button>
        <button className="button" disabled={working !== null} onClick={() => void importBundle()}>
          {working === "import" ? "Working" : "Import bundle"}
        </button>
      </div>
      <ErrorLine text={error} />
      {outcome && (
        <div className="sync-outcome" role="status">
          <p className="settings-value">{outcome.title}</p>
          {outcome.detail && <p className="settings-path">{outcome.detail}</p>}
          <dl className="sync-summary">
            {outcome.lines.map((l) => (
              <div key={l.label}>
                <dt>{l.label}</dt>
                <dd>{l.value}</dd>
              </div>
            ))}
          </dl>
        </div>
      )}
    </section>
  );
}
