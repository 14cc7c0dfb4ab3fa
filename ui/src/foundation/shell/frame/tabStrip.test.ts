import { describe, expect, it } from "vitest";

import { overflowOf, REVEAL_MARGIN_PX, revealScroll } from "./tabStrip";

describe("the tab strip that does not fit", () => {
  const m = REVEAL_MARGIN_PX;
  it.each([
    ["a tab in sight stays where it is", 100, 300, 150, 80, 100],
    ["a tab cut at the right end comes in whole, with room beside it", 0, 300, 280, 80, 280 + 80 + m - 300],
    ["a tab hidden to the left comes in at the left end", 400, 300, 120, 80, 120 - m],
    ["the first tab shows from the strip's start", 400, 300, 10, 80, 0],
    ["a tab wider than the strip shows from its start", 0, 100, 300, 160, 300],
    ["a tab nearly as wide as the strip shows whole", 0, 170, 300, 150, 290],
  ])("%s", (_case, scrollLeft, view, tabLeft, tabWidth, after) => {
    expect(revealScroll(scrollLeft, view, tabLeft, tabWidth)).toBe(after);
  });

  it("says which ends are cut", () => {
    expect(overflowOf(0, 300, 300)).toEqual({ overflowing: false, cutStart: false, cutEnd: false });
    expect(overflowOf(0, 300, 900)).toEqual({ overflowing: true, cutStart: false, cutEnd: true });
    expect(overflowOf(300, 300, 900)).toEqual({ overflowing: true, cutStart: true, cutEnd: true });
    expect(overflowOf(600, 300, 900)).toEqual({ overflowing: true, cutStart: true, cutEnd: false });
  });
});
