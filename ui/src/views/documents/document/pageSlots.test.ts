import { describe, expect, it } from "vitest";

import { CAPTION_PX, GAP_PX, pageAt, pagesBetween, pageShownAt, pageSlots } from "./pageSlots";

describe("pageSlots", () => {
  // Three pages 100 wide: A4, landscape, A4.
  const ratios: Record<number, number> = { 1: 1.414, 2: 0.5, 3: 1.414 };
  const slots = pageSlots(3, 100, (n) => ratios[n]);
  const slot = (h: number) => h + CAPTION_PX + GAP_PX;

  it("places each page below the one before, each as high as its own shape, the column without a gap after the last", () => {
    expect([...slots.tops]).toEqual([0, slot(141), slot(141) + slot(50), slot(141) + slot(50) + slot(141) - GAP_PX]);
    expect([1, 2, 3].map(slots.pictureHeight)).toEqual([141, 50, 141]);
  });

  it.each([
    [-50, 1],
    [0, 1],
    [slot(141) - 1, 1],
    [slot(141), 2],
    [slot(141) + slot(50), 3],
    [1e9, 3],
  ])("finds the page at height %d: %d", (y, page) => {
    expect(pageAt(slots, y)).toBe(page);
  });

  it("takes the page after a gap as the one shown from inside that gap", () => {
    expect(pageShownAt(slots, slot(141) - GAP_PX - 1)).toBe(1);
    expect(pageShownAt(slots, slot(141) - GAP_PX)).toBe(2);
    expect(pageShownAt(slots, 1e9)).toBe(3);
  });

  it("gives the pages a stretch of the column meets, and none for no pages", () => {
    expect(pagesBetween(slots, 10, slot(141) + 5)).toEqual([1, 2]);
    expect(pageAt(pageSlots(0, 100, () => 1), 10)).toBe(0);
  });
});
