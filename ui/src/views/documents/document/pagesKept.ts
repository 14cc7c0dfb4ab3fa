// Which pages of the PDF preview keep their pictures: those near what is
// shown (the pages in view and a few on either side), so that a long manual
// scrolled from end to end holds a handful of pictures at a time rather than
// every page it went past. Pages are drawn in the order they came near.
/** Pages on either side of those in view that keep their pictures. */
export const PAGES_KEPT_AROUND = 2;

const farFrom = (page: number, near: ReadonlySet<number>, around: number): boolean => {
  for (const shown of near) if (Math.abs(shown - page) <= around) return false;
  return true;
};

/** The drawn pages to let go of, now that these pages are near the view. */
export function pagesToRelease(drawn: Iterable<number>, near: ReadonlySet<number>, around = PAGES_KEPT_AROUND): number[] {
  return [...drawn].filter((page) => farFrom(page, near, around));
}

/** The next page to draw: the first of those asked for that is still near the view and not drawn yet. */
export function nextPageToDraw(asked: number[], near: ReadonlySet<number>, held: (page: number) => boolean): number | undefined {
  while (asked.length > 0) {
    const page = asked.shift()!;
    if (near.has(page) && !held(page)) return page;
  }
  return undefined;
}
