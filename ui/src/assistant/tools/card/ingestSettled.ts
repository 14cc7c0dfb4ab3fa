// The chat is told once when a recording to the knowledge base that a card
// watched has settled. The chat sessions register the receiver; until then
// it is a no-op.
export interface IngestSettled {
  title: string;
  failed: boolean;
  nodes: number;
  links: number;
}

export type IngestSettledReceiver = (key: string, settled: IngestSettled) => void;

let receiver: IngestSettledReceiver | null = null;
const settledThisRun = new Set<string>();
const recordedThisRun = new Set<string>();

export function setIngestSettledReceiver(next: IngestSettledReceiver | null): void {
  receiver = next;
}

/** Tells the chat once per document in this run; later calls for it do nothing. */
export function notifyIngestSettled(documentId: string, settled: IngestSettled): void {
  if (settledThisRun.has(documentId)) return;
  settledThisRun.add(documentId);
  try {
    receiver?.(documentId, settled);
  } catch (e) {
    console.warn("[tools] the recording notice failed", e);
  }
}

/**
 * The documents whose recording was answered in this run. Only their cards
 * count a reading that ended before they appeared as one they saw: a card of
 * an older session shown after a restart announces nothing again.
 */
export function noteRecordingAnswered(documentId: string): void {
  recordedThisRun.add(documentId);
}

export function recordingAnsweredThisRun(documentId: string): boolean {
  return recordedThisRun.has(documentId);
}

export function resetIngestNoticesForTests(): void {
  receiver = null;
  settledThisRun.clear();
  recordedThisRun.clear();
}
