import { describe, expect, it } from "vitest";

import { dragTravel, isCrossed, propertyPanelShown, sidebarMinShare, snappedLayout, snapTarget, swappedLayout } from "./layoutRules";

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

describe("the property panel in a narrow main stage", () => {
  it.each([
    ["closed stays closed", false, false, 1200, false],
    ["with nothing to show, beside a wide view", true, false, 1000, true],
    ["with nothing to show, it folds before the view gets narrow", true, false, 850, false],
    ["with properties to show it stays", true, true, 500, true],
    ["before the stage is measured", true, false, 0, true],
  ])("%s", (_case, open, content, width, shown) => {
    expect(propertyPanelShown(open, content, width)).toBe(shown);
  });
});
