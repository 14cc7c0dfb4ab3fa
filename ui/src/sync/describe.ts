// The sentences in which the sync views tell what a repository holds, what a
// run did, and what merging two readings of one file would do.
import type { ExportReport, KnowledgeCounts, MergePlan, SyncRunReport } from "../foundation/native";
import { countOf } from "./numbers";

/** "{n} node(s), {n} manual(s), {n} case(s)". */
export function describeKnowledge(counts: Pick<KnowledgeCounts, "nodes" | "documents" | "cases">): string {
  return [
    countOf(counts.nodes, "node", "nodes"),
    countOf(counts.documents, "manual", "manuals"),
    countOf(counts.cases, "case", "cases"),
  ].join(", ");
}

export type RunDirection = "in" | "out" | "both" | "none";

export interface RunDescription {
  text: string;
  /** What really went in and out: a commit that did not reach the repository went nowhere. */
  direction: RunDirection;
  /** This computer's changes wait here to be sent: its commit, or an earlier one, did not get through. */
  unsent: boolean;
}

// A first commit of an empty space holds only the sync's own bookkeeping; it
// sends nothing of the user's.
function exportCarried(exported: ExportReport | null | undefined): boolean {
  if (!exported) return true;
  const n = (v: number | undefined) => v ?? 0;
  return (
    n(exported.records) + n(exported.tombstones) + n(exported.documents) + n(exported.figures) + n(exported.attachments) +
      n(exported.workspace_files) + n(exported.workspace_removed) + n(exported.moves) >
    0
  );
}

/** The native run's warning when its push gave up (its commit is kept for the next run). */
const PUSH_GAVE_UP = "Push failed;";

/** What a run brought in and sent, and its direction; "nothing new" when it moved nothing. */
export function describeRun(report: SyncRunReport | null | undefined): RunDescription {
  const im = report?.import;
  const incoming: Array<[number | undefined, string, string]> = im
    ? [
        [im.inserted, "item added", "items added"],
        [im.updated, "item updated", "items updated"],
        [im.tombstones_applied, "item removed", "items removed"],
        [im.workspace_added, "note added", "notes added"],
        [im.workspace_updated, "note updated", "notes updated"],
        [im.workspace_removed, "note removed", "notes removed"],
        [im.documents_copied, "manual copied", "manuals copied"],
        [im.conflicts, "thing to decide", "things to decide"],
      ]
    : [];
  const parts = incoming.filter(([n]) => (n ?? 0) > 0).map(([n, one, many]) => countOf(n ?? 0, one, many));
  const came = parts.length > 0;
  const gaveUp = (report?.warnings ?? []).some((w) => typeof w === "string" && w.startsWith(PUSH_GAVE_UP));
  const carried = !!report?.committed && exportCarried(report.export);
  const unsent = gaveUp || (carried && !report?.pushed);
  const sent = unsent ? "your changes are kept here, not sent yet" : carried ? "your changes sent" : null;
  const text = came ? parts.join(", ") + (sent ? `; ${sent}` : "") : (sent ?? "nothing new");
  const out = sent !== null && !unsent;
  const direction: RunDirection = came && out ? "both" : came ? "in" : out ? "out" : "none";
  return { text, direction, unsent };
}

const UNMATCHED_SHOWN = 5;

/** What keeping one reading and dropping the other would do, in one or two sentences. */
export function describeMergePlan(plan: MergePlan): string {
  const moved = plan.case_refs_repointed + plan.links_repointed + plan.reviews_repointed + plan.teaching_repointed;
  const dropped = plan.case_refs_dropped + plan.links_dropped + plan.reviews_dropped + plan.teaching_cleared;
  const parts = [`${countOf(plan.nodes_removed, "node")} of the other read ${plan.nodes_removed === 1 ? "goes" : "go"}`];
  if (moved > 0) parts.push(`${countOf(moved, "reference")} ${moved === 1 ? "moves" : "move"} to matching nodes`);
  if (dropped > 0) parts.push(`${countOf(dropped, "reference")} ${dropped === 1 ? "has" : "have"} no match and ${dropped === 1 ? "is" : "are"} dropped`);
  let text = `${parts.join("; ")}.`;
  if (plan.unmatched.length > 0) {
    const shown = plan.unmatched.slice(0, UNMATCHED_SHOWN).join("; ");
    text += ` Without a match: ${shown}${plan.unmatched.length > UNMATCHED_SHOWN ? "; and more" : ""}.`;
  }
  return text;
}
