// The Python runtime's status as the Calculations item shows it: read when
// shown, again every second while it installs, and from each "python-runtime"
// event; the re-reading stops once it is installed or has failed.
import { useCallback, useEffect, useState } from "react";

import {
  errorText,
  EVENTS,
  pythonRuntimeInstall,
  pythonRuntimeStatus,
  runtimeMegabytes as megabytes,
  useNativeEvent,
  type PythonRuntimeStatus,
} from "../../../foundation/native";

export type { PythonRuntimeStatus };

export const RUNTIME_POLL_MS = 1000;

export const READY_TEXT = "Ready: Python 3.14, about 50 MB on this computer.";
export const NOT_DOWNLOADED_TEXT = "Not downloaded yet: about 50 MB, once. Zelt downloads it the first time it calculates, or now.";
export const downloadingText = (s: PythonRuntimeStatus) => `Downloading: ${megabytes(s.done_bytes)} of ${megabytes(s.total_bytes)} MB`;
/** The failure's own words end the sentence; a full stop closes it when they do not. */
export const stoppedText = (error: string) => `The download stopped: ${/[.!?]$/.test(error) ? error : `${error}.`}`;

export const progressPercent = (s: PythonRuntimeStatus) =>
  Math.min(100, Math.round((100 * s.done_bytes) / Math.max(1, s.total_bytes)));

export interface PythonRuntimeView {
  status: PythonRuntimeStatus | null;
  /** A failing read or install, as its sentence. */
  failure: string | null;
  install: () => void;
}

export function usePythonRuntime(): PythonRuntimeView {
  const [status, setStatus] = useState<PythonRuntimeStatus | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  const read = useCallback(() => {
    pythonRuntimeStatus().then(
      (s) => {
        setStatus(s as PythonRuntimeStatus);
        setFailure(null);
      },
      (e) => setFailure(errorText(e)),
    );
  }, []);

  useEffect(read, [read]);
  useNativeEvent<PythonRuntimeStatus>(EVENTS.pythonRuntime, (e) => {
    if (e.payload && typeof e.payload === "object") setStatus(e.payload);
  });

  const installing = status?.installing === true && !status.installed && !status.error;
  useEffect(() => {
    if (!installing) return;
    const timer = setInterval(read, RUNTIME_POLL_MS);
    return () => clearInterval(timer);
  }, [installing, read]);

  const install = useCallback(() => {
    setFailure(null);
    pythonRuntimeInstall().then(
      (s) => setStatus(s as PythonRuntimeStatus),
      (e) => setFailure(errorText(e)),
    );
  }, []);

  return { status, failure, install };
}
