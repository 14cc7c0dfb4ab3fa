// A person's changes to an index row: the sections pinned against automatic
// merges, and an edit of the text (the version before it kept).
import { headingOf } from "./sections";
import { withoutCoverageBlock } from "./coverage/readingCoverageSection";
import { isRoot, loadIndexRow, loadRoot } from "./indexRows";
import { snapshotIndexRow, updateIndexRow } from "./rowWrites";

const CHANGED_MEANWHILE = "The index changed meanwhile; reload it and try again.";

export async function setRowPins(id: string, pinnedSections: readonly string[]): Promise<string[]> {
  const row = await loadIndexRow(id);
  if (!row) throw new Error("This index row no longer exists.");
  const pins = [...new Set(pinnedSections.map((p) => p.trim()).filter((p) => p !== ""))];
  if (!(await updateIndexRow(row, { pinned_sections: pins }))) throw new Error(CHANGED_MEANWHILE);
  return pins;
}

/** Pins or unpins a "## " heading of the machine's root; null without a root. */
export async function pinSection(orgId: string, equipmentKey: string, heading: string, pin = true): Promise<string[] | null> {
  const root = await loadRoot(orgId, equipmentKey);
  if (!root) return null;
  const wanted = heading.replace(/^#+\s*/, "").trim();
  const others = root.pinned_sections.filter((p) => p.trim().toLowerCase() !== wanted.toLowerCase());
  return setRowPins(root.id, pin ? [...others, wanted] : others);
}

export interface IndexRowEdit {
  id: string;
  orgId: string;
  contentMd: string;
  pinnedSections: readonly string[];
}

/** Saves the person's text; a root's coverage block (shown, never stored) is taken out, and pins of headings gone are dropped. */
export async function saveIndexRowEdit(edit: IndexRowEdit): Promise<void> {
  const row = await loadIndexRow(edit.id);
  if (!row || row.org_id !== edit.orgId) throw new Error("This index row no longer exists.");
  const text = isRoot(row) ? withoutCoverageBlock(edit.contentMd) : edit.contentMd;
  const headings = new Set(text.split("\n").map(headingOf).filter((h): h is string => h !== null).map((h) => h.toLowerCase()));
  const pins = edit.pinnedSections.filter((p) => headings.has(p.trim().toLowerCase()));
  await snapshotIndexRow(edit.orgId, row.id, "user");
  if (!(await updateIndexRow(row, { content_md: text, pinned_sections: pins }))) throw new Error(CHANGED_MEANWHILE);
}
