// One line per history row on the Sync page: bundles written and read, and
// sync runs by what they did.
import type { ExportReport, ImportReport, SyncLogRow, SyncRunReport } from "../../../foundation/native";
import { describeRun } from "../../../sync/describe";
import { countOf, formatCount } from "../../../sync/numbers";
import { laptopName } from "../syncTexts";

const n = (v: number | undefined | null) => formatCount(v ?? 0);

export function historyText(row: SyncLogRow): string {
  if (row.kind === "export") {
    const r = (row.report ?? {}) as Partial<ExportReport>;
    return `bundle exported: ${countOf(r.records ?? 0, "item")}, ${countOf(r.documents ?? 0, "manual")}, ${countOf(r.workspace_files ?? 0, "note")}`;
  }
  if (row.kind === "import") {
    const r = (row.report ?? {}) as Partial<ImportReport>;
    const name = row.peer_machine || r.bundle?.machine_name;
    const machine = name ? laptopName(name) : "another laptop";
    return `bundle imported from ${machine}: ${n(r.inserted)} added, ${n(r.updated)} updated`;
  }
  const stored = (row.report ?? {}) as { ok?: boolean; report?: (SyncRunReport & { error?: string }) | null };
  if (stored.ok !== true) return `failed: ${stored.report?.error || "unknown"}`;
  return describeRun(stored.report).text;
}
