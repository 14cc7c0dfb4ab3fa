// A history row of a sync run read as its stored report says: whether it
// worked, what it did, and what it holds to unfold.
import type { ChangeRow, SyncLogRow, SyncRunReport } from "../../../foundation/native";
import { describeRun } from "../../../sync/describe";

export interface RunEntry {
  verb: "received" | "sent" | "received and sent" | "checked" | "failed" | "not sent" | "received, not sent";
  text: string;
  incoming: ChangeRow[];
  commit: string | null;
}

const VERBS = { in: "received", out: "sent", both: "received and sent", none: "checked" } as const;

interface StoredRun {
  ok?: boolean;
  report?: (Partial<SyncRunReport> & { error?: string }) | null;
}

export function runEntryOf(row: SyncLogRow): RunEntry {
  const stored = (row.report ?? {}) as StoredRun;
  const report = stored.report ?? null;
  if (stored.ok !== true) {
    const error = typeof report?.error === "string" && report.error.trim() ? report.error : "no details";
    return { verb: "failed", text: error, incoming: [], commit: null };
  }
  const described = describeRun(report as SyncRunReport);
  return {
    verb: described.unsent ? (described.direction === "in" ? "received, not sent" : "not sent") : VERBS[described.direction],
    text: described.text,
    incoming: Array.isArray(report?.import?.rows) ? report.import.rows : [],
    commit: typeof report?.commit === "string" && report.commit ? report.commit : null,
  };
}
