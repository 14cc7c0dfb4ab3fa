// Where each page of the PDF preview sits in its scrolled column, worked out
// rather than laid out: only the pages near the view have elements (a manual
// of thousands of pages would otherwise keep thousands of sheets, each with
// its style, layout and observers, in the web view for as long as the
// preview is open), so the column's height and each page's place come from
// the pages' shapes: the shape a drawn page has, else the common one.

/** The page number's line under each page, with its gap above it. */
export const CAPTION_PX = 20;
/** The gap between two pages. */
export const GAP_PX = 14;

export interface PageSlots {
  /** tops[n - 1]: the top of page n; tops[count]: the column's height (the last gap left out). */
  tops: Float64Array;
  /** The height of page n's picture. */
  pictureHeight: (page: number) => number;
}

/** The slots of `count` pages at this width, each page as high as `ratioOf` its width. */
export function pageSlots(count: number, width: number, ratioOf: (page: number) => number): PageSlots {
  const pictureHeight = (page: number) => Math.round(width * ratioOf(page));
  const tops = new Float64Array(count + 1);
  for (let n = 1; n <= count; n++) tops[n] = tops[n - 1] + pictureHeight(n) + CAPTION_PX + GAP_PX;
  if (count > 0) tops[count] -= GAP_PX;
  return { tops, pictureHeight };
}

/** The page whose slot holds this height of the column (the first or last page beyond its ends). */
export function pageAt(slots: PageSlots, y: number): number {
  const { tops } = slots;
  const count = tops.length - 1;
  if (count <= 0) return 0;
  let lo = 1;
  let hi = count;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (tops[mid - 1] <= y) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/** The first and last page whose slots meet the stretch from `from` to `to` of the column. */
export function pagesBetween(slots: PageSlots, from: number, to: number): [number, number] {
  return [pageAt(slots, from), pageAt(slots, to)];
}

/** The first page of which something shows at this height of the column: the next one when only the gap after a page is there. */
export function pageShownAt(slots: PageSlots, y: number): number {
  const page = pageAt(slots, y);
  const count = slots.tops.length - 1;
  return page > 0 && page < count && slots.tops[page] - GAP_PX <= y ? page + 1 : page;
}
