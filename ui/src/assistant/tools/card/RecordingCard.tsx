// The card of a recording to the knowledge base: the note's title as a button
// that opens its document, and how far its reading is. When a reading the
// card saw running ends, the chat is told once.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useRef } from "react";

import { ActivityIndicator } from "../../../activity";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { JOB_POLL_MS, useLiveExtraction } from "../../../knowledge/reading/pipeline";
import { notifyIngestSettled, recordingAnsweredThisRun } from "./ingestSettled";
import { isUnfinishedJob, latestReadingJob, OWN_MODEL_NOTE, recordedText, recordingPhase } from "./recordingState";

export interface RecordingAnswer {
  document_id: string;
  title?: unknown;
  status?: unknown;
}

export function RecordingCard({ answer }: { answer: RecordingAnswer }) {
  const documentId = answer.document_id;
  const title = typeof answer.title === "string" && answer.title.trim() ? answer.title : "Recorded note";
  const answerStatus = typeof answer.status === "string" ? answer.status : "";
  const ownModel = useSettingsStore((s) => s.useOwnModel);
  const live = useLiveExtraction(documentId);
  const job = useQuery({
    queryKey: ["extraction-jobs", "latest", documentId],
    queryFn: () => latestReadingJob(documentId),
    enabled: !live,
    refetchInterval: (query) => (isUnfinishedJob(query.state.data) ? JOB_POLL_MS : false),
  });
  const phase = recordingPhase(live, job.data);
  const known = live !== undefined || job.isFetched;

  const sawRunning = useRef(false);
  const firstSeen = useRef(true);
  useEffect(() => {
    if (!known || phase.kind === "none") return;
    if (phase.kind === "running") sawRunning.current = true;
    else if (firstSeen.current && answerStatus === "recording" && recordingAnsweredThisRun(documentId)) {
      // The reading ended before the card appeared: it still settles here.
      sawRunning.current = true;
    }
    firstSeen.current = false;
    if (phase.kind === "running" || !sawRunning.current) return;
    notifyIngestSettled(documentId, {
      title,
      failed: phase.kind === "failed",
      nodes: phase.kind === "done" ? phase.nodes : 0,
      links: phase.kind === "done" ? phase.links : 0,
    });
  });

  const open = () =>
    useTabStore.getState().openTab({ id: `doc-${documentId}`, type: "kb-document", entityId: documentId, title });

  const busy = phase.kind === "running" || (phase.kind === "none" && answerStatus !== "already_recorded");
  return (
    <button type="button" className="tool-card-recording" onClick={open} title={`Open ${title}`}>
      <span className="tool-card-recording-title">{title}</span>
      <span className="tool-card-line">
        {busy && <ActivityIndicator state="working" size={20} label="Recording" className="tool-card-activity" />}
        <span className="tool-card-text">
          {phase.kind === "running"
            ? `${phase.label}…${ownModel ? OWN_MODEL_NOTE : ""} ${phase.percent}%`
            : busy
              ? "Recording…"
              : recordedText(phase, answerStatus)}
        </span>
      </span>
    </button>
  );
}
