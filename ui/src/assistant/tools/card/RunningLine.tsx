// The line of a tool message while its call runs: the composing animation and
// the verb; a calculation that waits for the runtime's first download says so,
// with the megabytes done.
import { useState } from "react";

import { ActivityIndicator } from "../../../activity";
import { EVENTS, runtimeMegabytes, useNativeEvent, type PythonRuntimeStatus } from "../../../foundation/native";
import { toolRunningLine } from "../calls/statusLine";

export function runtimeDownloadText(status: PythonRuntimeStatus): string {
  return `Downloading the calculation runtime, once: ${runtimeMegabytes(status.done_bytes)} of ${runtimeMegabytes(status.total_bytes)} MB`;
}

function RuntimeAwareText({ text }: { text: string }) {
  const [download, setDownload] = useState<PythonRuntimeStatus | null>(null);
  useNativeEvent<PythonRuntimeStatus>(EVENTS.pythonRuntime, (e) => {
    const status = e.payload;
    if (status && typeof status === "object") setDownload(status.installing && !status.installed ? status : null);
  });
  return <span className="tool-card-text">{download ? runtimeDownloadText(download) : text}</span>;
}

export function RunningLine({ toolName, queued }: { toolName: string; queued: boolean }) {
  const text = `${toolRunningLine(toolName, queued)}…`;
  return (
    <div className="tool-card-line" aria-live="polite">
      <ActivityIndicator state="composing" size={20} label={text} className="tool-card-activity" />
      {toolName === "run_python" ? <RuntimeAwareText text={text} /> : <span className="tool-card-text">{text}</span>}
    </div>
  );
}
