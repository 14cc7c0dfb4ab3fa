// Keeping rows within their sizes: the sections a root sheds when it is over
// budget, and the cut of an area that grew past its cap.
import { AREA_HARD_CAP_CHARS, ROOT_BUDGET_CHARS } from "./budgets";
import { isSubIndexHeading, joinMdSections, samePinnedHeading, splitMdSections, type MdSection } from "./sections";

export interface RootOverflow {
  kept: string;
  /** In their order in the text. */
  spilled: MdSection[];
}

/** Sheds sections from the end until the root fits; the lead section, pinned sections and the Sub-indexes never go. */
export function planRootOverflow(text: string, pinned: readonly string[], budget = ROOT_BUDGET_CHARS): RootOverflow {
  if (text.length <= budget) return { kept: text, spilled: [] };
  const sections = splitMdSections(text);
  const firstHeaded = sections.findIndex((s) => s.heading !== null);
  const spilled = new Set<number>();
  let size = text.length;
  for (let i = sections.length - 1; i >= 0 && size > budget; i--) {
    const s = sections[i];
    if (s.heading === null || i === firstHeaded || isSubIndexHeading(s.heading) || samePinnedHeading(s.heading, pinned)) continue;
    spilled.add(i);
    // The section and the line break that joined it.
    size -= s.text.length + 1;
  }
  return {
    kept: joinMdSections(sections.filter((_, i) => !spilled.has(i))),
    spilled: sections.filter((_, i) => spilled.has(i)),
  };
}

export const HEAD_TRIM_NOTE = "(Trimmed to size: every fact remains in the knowledge graph.)";
export const TAIL_TRIM_NOTE = "(Older content trimmed: every fact remains in the knowledge graph.)";

/** Cuts an area to its cap, keeping the head or the tail, with a note of the cut; the note and its blank line count within the cap. */
export function trimToAreaCap(text: string, cap = AREA_HARD_CAP_CHARS, keep: "head" | "tail" = "head"): string {
  if (text.length <= cap) return text;
  if (keep === "head") {
    let head = text.slice(0, Math.max(0, cap - HEAD_TRIM_NOTE.length - 2));
    const blank = head.lastIndexOf("\n\n");
    if (blank > cap / 2) head = head.slice(0, blank);
    return `${head.trimEnd()}\n\n${HEAD_TRIM_NOTE}`;
  }
  let tail = text.slice(text.length - Math.max(0, cap - TAIL_TRIM_NOTE.length - 2));
  const blank = tail.indexOf("\n\n");
  if (blank >= 0 && blank < tail.length / 2) tail = tail.slice(blank + 2);
  return `${TAIL_TRIM_NOTE}\n\n${tail.trimStart()}`;
}
