// What the message views read of a message's loosely typed members: the
// citations of an answer, read tolerantly since they come from storage and
// other computers; and a message's time.
import { formatDateTime, formatTime, parseTimestamp } from "../../../foundation/data";

export interface ShownCitation {
  /** The cited node, when the citation names one. */
  nodeId: string | null;
  section: string;
}

const isRecord = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);
const textOf = (...values: unknown[]): string => {
  for (const v of values) if (typeof v === "string" && v.trim() !== "") return v.trim();
  return "";
};

export function shownCitations(citations: readonly unknown[] | undefined): ShownCitation[] {
  const shown: ShownCitation[] = [];
  for (const c of citations ?? []) {
    if (typeof c === "string" && c.trim() !== "") shown.push({ nodeId: null, section: c.trim() });
    else if (isRecord(c)) {
      const section = textOf(c.section, c.title, c.label, c.source);
      const nodeId = textOf(c.node_id, c.nodeId, c.id) || null;
      if (section || nodeId) shown.push({ nodeId, section: section || "Source" });
    }
  }
  return shown;
}

/** The time of a message in the user's clock: "2:05 PM", "14:05"; with its day when it is not today's. */
export function messageTime(timestamp: string, now: Date = new Date()): string {
  const at = parseTimestamp(timestamp);
  if (!at) return "";
  return at.toDateString() === now.toDateString() ? formatTime(at) : formatDateTime(at);
}
