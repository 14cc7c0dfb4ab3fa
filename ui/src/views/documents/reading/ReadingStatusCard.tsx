// A document's reading as it happens: the setup card before anything was
// read, then the badge with its error, the ways to go on, the reading log,
// and once it rests what was learned, a possible twin machine and the counts.
import { toast } from "sonner";

import { errorText } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { extractionManager, type LiveExtraction } from "../../../knowledge/reading/pipeline/extractionManager";
import { ConnectModelNotice } from "../../common/ConnectModelNotice";
import { useModelMissing } from "../../common/ownModelConnection";
import { DocumentSetupCard } from "../document/DocumentSetupCard";
import type { DocumentRecord, ReadingJob } from "../shared/documentReads";
import { useMachines } from "../shared/queries";
import { READING_TEXTS } from "../shared/texts";
import { DigestCard } from "./DigestCard";
import { MachineDuplicatePrompt } from "./MachineDuplicatePrompt";
import { ReadingLog } from "./ReadingLog";
import { readingStatus } from "./readingStatus";

export function resumeReading(documentId: string): void {
  extractionManager.resume(documentId).catch((e: unknown) => toast.error(READING_TEXTS.resumeFailed(errorText(e))));
}

function DuplicateOf({ doc }: { doc: DocumentRecord }) {
  const space = useSpaceStore((s) => s.orgId);
  const machines = useMachines().data ?? [];
  const machine = machines.find((m) => m.equipmentKey === doc.equipmentKey);
  if (!machine?.possibleDuplicateOf) return null;
  const twin = machines.find((m) => m.equipmentKey === machine.possibleDuplicateOf);
  const other = { key: machine.possibleDuplicateOf, name: twin?.displayName || machine.possibleDuplicateOf };
  return <MachineDuplicatePrompt key={machine.equipmentKey} space={space} machine={machine} other={other} />;
}

export function ReadingStatusCard({ doc, live, job }: { doc: DocumentRecord; live?: LiveExtraction; job: ReadingJob | null }) {
  const status = readingStatus({ doc, live, job });
  const modelMissing = useModelMissing();
  if (status.setup) return <DocumentSetupCard doc={doc} />;
  const resting = !status.running && !status.waiting;
  const summary = doc.skimSummary || live?.early?.skimSummary || "";
  return (
    <section className="reading-card" aria-label="Reading" data-badge={status.badge?.kind ?? "none"}>
      {status.badge && (
        <div className="reading-head">
          <span className={`reading-badge ${status.badge.kind}`}>
            {status.running && <span className="reading-spinner" aria-hidden="true" />}
            {status.badge.text}
          </span>
          {status.badge.hint && <span className="reading-hint">{status.badge.hint}</span>}
        </div>
      )}
      {status.running && (
        <div className="reading-progress" aria-hidden="true">
          <span style={{ width: `${Math.max(2, live?.status === "running" ? live.progress : (job?.progress ?? 0) * 100)}%` }} />
        </div>
      )}
      {status.error && (
        <p className="reading-error" title={status.error}>
          {status.error}
        </p>
      )}
      {status.buttons.length > 0 && modelMissing && <ConnectModelNotice />}
      {status.buttons.length > 0 && (
        <div className="card-actions">
          {status.buttons.map((b) => (
            <button key={b.action} type="button" className="button" title={b.tip} onClick={() => resumeReading(doc.id)}>
              {b.label}
            </button>
          ))}
        </div>
      )}
      <ReadingLog steps={job?.steps ?? []} running={status.running} />
      {resting && summary !== "" && <DigestCard doc={doc} summary={summary} />}
      {resting && <DuplicateOf doc={doc} />}
      {resting && job && job.nodesExtracted > 0 && (
        <p className="reading-extracted">{READING_TEXTS.extracted(job.nodesExtracted, job.linksConnected, status.read, status.pages)}</p>
      )}
    </section>
  );
}
