// What comes before a page's real content: a byte order mark, white space,
// comments, processing instructions, declarations and the doctype. Text put
// into a page's head from outside goes after it, so that the page keeps its
// doctype (and with it its rendering mode).
const BOM = "\uFEFF";
const SPACE = new Set(["\t", "\n", "\f", "\r", " "]);

export interface Prologue {
  /** Where the page's content begins (right after the doctype when there is one). */
  end: number;
  /** Whether the prologue ended with a doctype. */
  doctype: boolean;
}

/** The index after a leading byte order mark (0 without one). */
export const afterByteOrderMark = (page: string): number => (page.startsWith(BOM) ? 1 : 0);

/**
 * The page's prologue, or null when a comment or declaration in it is never
 * closed. Comments include the short forms "<!-->" and "<!--->" and end at
 * "-->" or "--!>"; the scan stops right after a doctype.
 */
export function pagePrologue(page: string): Prologue | null {
  let i = afterByteOrderMark(page);
  for (;;) {
    while (i < page.length && SPACE.has(page[i])) i++;
    if (page.startsWith("<!--", i)) {
      if (page.startsWith(">", i + 4)) {
        i += 5;
        continue;
      }
      if (page.startsWith("->", i + 4)) {
        i += 6;
        continue;
      }
      const ends = [page.indexOf("-->", i + 4), page.indexOf("--!>", i + 4)].filter((n) => n >= 0);
      if (ends.length === 0) return null;
      const end = Math.min(...ends);
      i = end + (page.startsWith("-->", end) ? 3 : 4);
      continue;
    }
    if (page.slice(i, i + 9).toLowerCase() === "<!doctype") {
      const close = page.indexOf(">", i);
      return close < 0 ? null : { end: close + 1, doctype: true };
    }
    if (page.startsWith("<!", i) || page.startsWith("<?", i)) {
      const close = page.indexOf(">", i);
      if (close < 0) return null;
      i = close + 1;
      continue;
    }
    return { end: i, doctype: false };
  }
}
