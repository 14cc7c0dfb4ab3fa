// The preview of a long PDF keeps pictures only near what is shown.
import { describe, expect, it } from "vitest";

import { nextPageToDraw, pagesToRelease } from "./pagesKept";

describe("the pages the preview keeps", () => {
  it.each([
    ["pages in view and two on either side stay", [55, 56, 57, 58, 59, 60, 61], [57, 58, 59], []],
    ["pages scrolled past are let go of", [1, 2, 3, 40, 41, 57], [57, 58], [1, 2, 3, 40, 41]],
    ["with nothing in view every picture goes", [4, 5], [], [4, 5]],
  ])("%s", (_, drawn, near, released) => {
    expect(pagesToRelease(drawn, new Set(near))).toEqual(released);
  });

  it("draws the pages asked for in turn, skipping those scrolled away from and those already drawn", () => {
    const asked = [3, 4, 5, 6];
    const drawn = new Set([5]);
    const near = new Set([4, 5, 6]);
    expect(nextPageToDraw(asked, near, (p) => drawn.has(p))).toBe(4);
    expect(nextPageToDraw(asked, near, (p) => drawn.has(p))).toBe(6);
    expect(nextPageToDraw(asked, near, (p) => drawn.has(p))).toBeUndefined();
  });
});
