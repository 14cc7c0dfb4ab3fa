// The connection check's process-wide state: one check runs at a time, and
// the settings view may stop it at any moment, whatever step it is in.
import { cancelModelRequest } from "../model/registry";

interface CheckState {
  stopRequested: boolean;
  /** The request id of the probe being answered. */
  probeInFlight: string | null;
  /** Stops the sample read. */
  sampleRead: AbortController | null;
  /** Behind the probes' request ids. */
  counter: number;
}

export const checkState: CheckState = { stopRequested: false, probeInFlight: null, sampleRead: null, counter: 0 };

export const nextProbeRequestId = (): string => `own-model-check-${Date.now()}-${++checkState.counter}`;

/** A running check then ends as "stopped". */
export function stopOwnModelCheck(): void {
  checkState.stopRequested = true;
  if (checkState.probeInFlight !== null) cancelModelRequest(checkState.probeInFlight);
  checkState.sampleRead?.abort();
}
