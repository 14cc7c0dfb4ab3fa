const BOM = "\uFEFF";
const SPACE = new Set(["\t", "\n", "\f", "\r", " "]);

// Where text goes right after the page's doctype: past white space, comments
// and other declarations or processing instructions before it. None when no
// doctype comes, or something before it is not closed.
function pointAfterDoctype(page: string, start: number): number | null {
  let i = start;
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
      return close < 0 ? null : close + 1;
    }
    if (page.startsWith("<!", i) || page.startsWith("<?", i)) {
      const close = page.indexOf(">", i);
      if (close < 0) return null;
      i = close + 1;
      continue;
    }
    return null;
  }
}

/** The page with `head` right after its doctype, else at its very start (after a byte order mark). */
export function insertAfterDoctype(page: string, head: string): string {
  const start = page.startsWith(BOM) ? 1 : 0;
  const point = pointAfterDoctype(page, start) ?? start;
  return page.slice(0, point) + head + page.slice(point);
}
