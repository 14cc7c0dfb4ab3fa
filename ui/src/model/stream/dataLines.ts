// The line rules both model streams are read by: lines end at a line feed and
// are trimmed; only "data:" lines count, and of those only JSON payloads
// ("[DONE]" and anything else that does not parse are passed over). Bytes are
// decoded as they come, so a character split between two chunks survives, and
// each chunk is scanned once, so long answers in small pieces stay linear.

/** Answer false to stop reading. `last` marks the line that had no line feed. */
export type DataReceiver = (payload: unknown, last: boolean) => boolean | void;

function payloadOf(line: string): unknown {
  const trimmed = line.trim();
  if (!trimmed.startsWith("data:")) return undefined;
  const data = trimmed.slice(5).trim();
  if (data === "" || data === "[DONE]") return undefined;
  try {
    return JSON.parse(data);
  } catch {
    return undefined;
  }
}

/** Cuts decoded text into lines; the unfinished end waits as pieces until its line feed. */
export class LineSplitter {
  private pieces: string[] = [];

  /** Calls `onLine` for each finished line; answers false when a receiver asked to stop. */
  push(text: string, onLine: (line: string) => boolean): boolean {
    let start = 0;
    let feed = text.indexOf("\n");
    while (feed >= 0) {
      let line = text.slice(start, feed);
      if (this.pieces.length > 0) {
        this.pieces.push(line);
        line = this.pieces.join("");
        this.pieces = [];
      }
      if (!onLine(line)) return false;
      start = feed + 1;
      feed = text.indexOf("\n", start);
    }
    if (start < text.length) this.pieces.push(start === 0 ? text : text.slice(start));
    return true;
  }

  /** The line that never got its line feed, if any. */
  rest(): string {
    const line = this.pieces.join("");
    this.pieces = [];
    return line;
  }
}

/**
 * Reads the stream to its end (or until the receiver answers false) and hands
 * over each JSON payload. A failed read rejects; the reader is released in
 * every case, and cancelled when reading stopped early.
 */
export async function readDataLines(
  stream: ReadableStream<Uint8Array>,
  onData: DataReceiver,
  /** Called after each chunk's lines, so a caller can pass on what they gave in one piece. */
  onChunkRead?: () => void,
): Promise<void> {
  const reader = stream.getReader();
  const decoder = new TextDecoder();
  const splitter = new LineSplitter();
  const onLine = (line: string): boolean => {
    const payload = payloadOf(line);
    return payload === undefined || onData(payload, false) !== false;
  };
  let stopped = false;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      const more = splitter.push(decoder.decode(value, { stream: true }), onLine);
      onChunkRead?.();
      if (!more) {
        stopped = true;
        break;
      }
    }
    if (!stopped) {
      const tail = decoder.decode();
      if (!splitter.push(tail, onLine)) return;
      const payload = payloadOf(splitter.rest());
      if (payload !== undefined) onData(payload, true);
    }
  } finally {
    if (stopped) reader.cancel().catch(() => {});
    reader.releaseLock();
  }
}
