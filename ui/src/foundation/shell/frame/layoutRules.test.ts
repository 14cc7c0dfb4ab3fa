import { describe, expect, it } from "vitest";

import {
  dragTravel,
  fittedLayout,
  isCrossed,
  propertyPanelPlace,
  SIDEBAR_SIZE,
  sidebarMinShare,
  sidebarShareAtMinimum,
  snappedLayout,
  snapTarget,
  swappedLayout,
  wantedLayout,
} from "./layoutRules";

describe("the release snap of the chat stage", () => {
  it.each([
    [29, 28],
    [31, null],
    [28, null],
    [30, 28],
    [26, 28],
    [54, 55],
    [57, 55],
    [99, 100],
    [24, null],
    [70, null],
  ])("%s → %s", (size, target) => {
    expect(snapTarget(size)).toBe(target);
  });

  it.each([
    ["the main stage takes up the difference", [15, 56, 29], 2, 1, [15, 57, 28]],
    ["the chat on the left at 31 stays", [15, 31, 54], 1, 2, null],
    ["the chat on the left at 54", [15, 54, 31], 1, 2, [15, 55, 30]],
    ["growing the chat shrinks the main stage", [0, 46, 54], 2, 1, [0, 45, 55]],
    ["the main stage never goes below 0", [15, 1, 84], 2, 1, null],
    ["to 100 with nothing else", [0, 1, 99], 2, 1, [0, 0, 100]],
    ["a main stage too small to give it all", [0, 0.5, 98.5, 1], 2, 1, [0, 0, 99, 1]],
  ])("%s", (_case, layout, chat, main, after) => {
    expect(snappedLayout(layout, chat, main)).toEqual(after);
  });

  it("a swap exchanges the two stages' sizes", () => {
    expect(swappedLayout([15, 61, 24], 1, 2)).toEqual([15, 24, 61]);
  });
});

describe("dragging one stage over the other", () => {
  const g = { otherWidth: 400, gap: 8 };
  it.each([
    ["follows the pointer", 100, 100],
    ["at most 24 px the other way", -200, -24],
    ["at most the other's width plus the gap plus 24 px towards it", 1_000, 432],
  ])("%s", (_case, travelled, shown) => {
    expect(dragTravel(travelled, g)).toBe(shown);
  });

  it.each([
    ["not yet at half of the other's width plus the gap", false, 204, false],
    ["past half", false, 205, true],
    ["coming back a little stays crossed", true, 180, true],
    ["un-crossed only 40 px before half", true, 164, false],
    ["just above that stays crossed", true, 165, true],
  ])("%s", (_case, was, travelled, crossed) => {
    expect(isCrossed(was, travelled, g)).toBe(crossed);
  });
});

describe("the sidebar's pixel minimum", () => {
  it.each([
    ["a wide window keeps the share's own minimum", 3000, 10],
    ["1440 px: 256 px is more than a tenth", 1408, (256 / 1408) * 100],
    ["the 900 px window", 868, (256 / 868) * 100],
    ["never beyond the largest share", 500, 30],
    ["before the row is drawn", 0, 10],
  ])("%s", (_case, row, share) => {
    expect(sidebarMinShare(row)).toBeCloseTo(share, 6);
  });
});

describe("the layout kept apart from the window's width", () => {
  const WIDE = 1408;
  const NARROW = 868;
  const ROW = { sidebar: 0, main: 1 };
  const px = (share: number, row: number) => (share / 100) * row;
  const sum = (layout: number[]) => layout.reduce((a, b) => a + b, 0);

  it.each([
    ["a sidebar wider than its minimum is kept as it is", [20, 56, 24], ROW, WIDE, [20, 56, 24]],
    ["no sidebar", [76, 24], { sidebar: -1, main: 0 }, WIDE, [76, 24]],
    ["a folded sidebar", [0, 76, 24], ROW, WIDE, [0, 76, 24]],
  ])("%s", (_case, shown, at, row, kept) => {
    expect(wantedLayout(shown, at, row, SIDEBAR_SIZE.default)).toEqual(kept);
  });

  it("a sidebar at its pixel minimum keeps only the share it wants, the main stage taking the rest", () => {
    const min = sidebarMinShare(NARROW);
    const kept = wantedLayout([min, 100 - min - 24, 24], ROW, NARROW, SIDEBAR_SIZE.default);
    expect(kept[0]).toBe(SIDEBAR_SIZE.default);
    expect(kept[2]).toBe(24);
    expect(sum(kept)).toBeCloseTo(100, 9);
  });

  it("a narrow window shows the sidebar at 256 px and the wide one gives its share back", () => {
    const kept = [15, 61, 24];
    const narrow = fittedLayout(kept, ROW, NARROW);
    expect(px(narrow[0], NARROW)).toBeCloseTo(256, 6);
    expect(sum(narrow)).toBeCloseTo(100, 9);
    expect(narrow[2]).toBe(24);
    // What the narrow window showed is never what is kept: back in the wide window the sidebar is its 256 px again.
    expect(px(fittedLayout(kept, ROW, WIDE)[0], WIDE)).toBeCloseTo(256, 6);
    expect(fittedLayout(kept, ROW, 3000)).toEqual(kept);
  });

  it("the chat on the left: the main stage still makes up the difference", () => {
    const narrow = fittedLayout([15, 24, 61], { sidebar: 0, main: 2 }, NARROW);
    expect([narrow[1], narrow[2]]).toEqual([24, 61 - (sidebarMinShare(NARROW) - 15)]);
  });

  it("a main stage too small to give it all: the other panels give in their proportions", () => {
    const narrow = fittedLayout([15, 5, 80], ROW, NARROW);
    expect(narrow[0]).toBeCloseTo(sidebarMinShare(NARROW), 9);
    expect(narrow[1] / narrow[2]).toBeCloseTo(5 / 80, 9);
    expect(sum(narrow)).toBeCloseTo(100, 9);
  });

  it("a sidebar dragged to its minimum in a narrow window is at its minimum in the wide one", () => {
    const min = sidebarMinShare(NARROW);
    const kept = wantedLayout([min, 50, 50 - min], ROW, NARROW, SIDEBAR_SIZE.min);
    expect(px(fittedLayout(kept, ROW, WIDE)[0], WIDE)).toBeCloseTo(256, 6);
  });

  it("a sidebar chosen wider keeps its share wherever it fits, and the minimum where it does not", () => {
    const kept = wantedLayout([25, 51, 24], ROW, WIDE, SIDEBAR_SIZE.min);
    expect(fittedLayout(kept, ROW, NARROW)[0]).toBeCloseTo(sidebarMinShare(NARROW), 9);
    expect(fittedLayout(kept, ROW, WIDE)).toEqual([25, 51, 24]);
  });

  it.each([
    ["dragged there: the least share", 25, WIDE, SIDEBAR_SIZE.min],
    ["at its minimum before, another separator dragged: the share kept before", 15, NARROW, 15],
    ["nothing kept yet", undefined, NARROW, SIDEBAR_SIZE.min],
    ["folded before", 0, NARROW, SIDEBAR_SIZE.min],
  ])("a sidebar left at its minimum by a drag, %s", (_case, kept, row, share) => {
    expect(sidebarShareAtMinimum(kept, row)).toBe(share);
  });

  it("never beyond the sidebar's largest share", () => {
    expect(fittedLayout([15, 61, 24], ROW, 500)[0]).toBe(SIDEBAR_SIZE.max);
  });
});

describe("the property panel in a narrow main stage", () => {
  it.each([
    ["closed stays closed", false, false, 1200, "closed"],
    ["with nothing to show, beside a wide view", true, false, 1000, "beside"],
    ["with nothing to show, it folds before the view gets narrow", true, false, 850, "folded"],
    ["with properties to show, beside a view of 480 px", true, true, 780, "beside"],
    ["with properties to show, it folds before the view gets under 480 px", true, true, 770, "folded"],
    ["in the narrowest stage too", true, true, 400, "folded"],
    ["before the stage is measured", true, false, 0, "beside"],
  ])("%s", (_case, open, content, width, place) => {
    expect(propertyPanelPlace(open, content, width)).toBe(place);
  });
});
