// The calculation runtime, made ready for run_python: when it is not
// installed the install starts, and the status is asked once a second while
// it downloads, for a minute and a half at most.
import {
  pythonRuntimeInstall,
  pythonRuntimeStatus,
  runtimeMegabytes,
  type PythonRuntimeStatus,
} from "../../../foundation/native";

export const INSTALL_WAIT_MS = 90_000;
export const INSTALL_POLL_MS = 1000;

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Null once the runtime is installed, else the sentence for the model. */
export async function pythonRuntimeReady(): Promise<string | null> {
  let status = (await pythonRuntimeStatus()) as PythonRuntimeStatus;
  if (status.installed) return null;
  status = (await pythonRuntimeInstall()) as PythonRuntimeStatus;
  const deadline = Date.now() + INSTALL_WAIT_MS;
  while (!status.installed && status.installing && Date.now() < deadline) {
    await sleep(INSTALL_POLL_MS);
    status = (await pythonRuntimeStatus()) as PythonRuntimeStatus;
  }
  if (status.installed) return null;
  if (status.error) {
    return `The Python runtime could not be downloaded (${status.error}). Work it out by hand for now, and tell the user the download failed; Settings, General, Calculations retries it.`;
  }
  return `The Python runtime is still downloading, once (${runtimeMegabytes(status.done_bytes)} of ${runtimeMegabytes(status.total_bytes)} MB). Try again in a minute, or work it out by hand meanwhile.`;
}
