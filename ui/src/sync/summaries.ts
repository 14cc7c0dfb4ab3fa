// The lines that tell what a bundle export or import did, and the names and
// sizes around bundles.
import type { ExportReport, ImportReport } from "../foundation/native";
import { formatCount } from "./numbers";

export interface SummaryLine {
  label: string;
  value: string;
}

const KIB = 1024;
const MIB = KIB * 1024;
const GIB = MIB * 1024;

/** Bytes as "{n} B", whole "{n} KB", "{n} MB" with one decimal or "{n} GB" with two. */
export function formatBytes(bytes: number): string {
  if (bytes < KIB) return `${bytes} B`;
  if (bytes < MIB) return `${Math.round(bytes / KIB)} KB`;
  if (bytes < GIB) return `${(bytes / MIB).toFixed(1)} MB`;
  return `${(bytes / GIB).toFixed(2)} GB`;
}

const two = (n: number) => String(n).padStart(2, "0");

/** "zelt-bundle-{YYYY}-{MM}-{DD}-{HH}{mm}.zip" in local time. */
export function defaultBundleName(now: Date = new Date()): string {
  return `zelt-bundle-${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}-${two(now.getHours())}${two(now.getMinutes())}.zip`;
}

const n = (v: number | undefined | null) => v ?? 0;
const line = (label: string, value: number): SummaryLine => ({ label, value: formatCount(value) });
const sum = (values: Record<string, number> | undefined) => Object.values(values ?? {}).reduce((a, b) => a + n(b), 0);

export function summarizeExport(report: ExportReport): SummaryLine[] {
  const lines = [
    line("Records", n(report.records)),
    line("Documents", n(report.documents)),
    line("Figures", n(report.figures)),
    line("Chat attachments", n(report.attachments)),
    line("Workspace files", n(report.workspace_files)),
    line("Deletions carried", n(report.tombstones)),
    { label: "Size", value: formatBytes(n(report.bytes)) },
  ];
  const missing = report.missing_files?.length ?? 0;
  if (missing > 0) lines.push(line("Files not found here", missing));
  return lines;
}

export function summarizeImport(report: ImportReport): SummaryLine[] {
  const lines = [
    line("Records added", n(report.inserted)),
    line("Records updated", n(report.updated)),
    line("Already up to date", n(report.unchanged) + n(report.files_present) + n(report.workspace_unchanged)),
    line("Kept this machine’s version", n(report.kept_local)),
    line("Deletions applied", n(report.tombstones_applied)),
    line("Documents copied", n(report.documents_copied)),
    line("Workspace files added", n(report.workspace_added)),
    line("Workspace files updated", n(report.workspace_updated)),
  ];
  const droppedFields = Object.values(report.dropped_columns ?? {}).reduce((a, columns) => a + (columns?.length ?? 0), 0);
  const whenAny: Array<[string, number]> = [
    ["Workspace files kept as two versions", n(report.workspace_kept_both)],
    ["Workspace files removed", n(report.workspace_removed)],
    ["Left out (outside your organization)", sum(report.orphans_dropped)],
    ["Edits kept over a deletion", n(report.edits_kept_over_delete)],
    ["Merged field by field", n(report.merged)],
    ["Conflicts to review", n(report.conflicts)],
    ["Fields from a newer Zelt skipped", droppedFields],
  ];
  for (const [label, value] of whenAny) if (value > 0) lines.push(line(label, value));
  return lines;
}
