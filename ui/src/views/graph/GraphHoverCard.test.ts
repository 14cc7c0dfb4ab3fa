import { describe, expect, it } from "vitest";

import { hoverCardPlace } from "./GraphHoverCard";

describe("the graph's hover card", () => {
  const card = { width: 200, height: 100 };
  const picture = { width: 600, height: 400 };
  it.each([
    ["right of and below the pointer", 100, 100, { left: 114, top: 114 }],
    ["left of the pointer by the right edge", 500, 100, { left: 286, top: 114 }],
    ["above the pointer by the bottom edge", 100, 350, { left: 114, top: 236 }],
  ])("%s", (_case, x, y, place) => {
    expect(hoverCardPlace(x, y, card, picture)).toEqual(place);
  });

  it("inside the picture when neither side has room", () => {
    expect(hoverCardPlace(150, 100, card, { width: 300, height: 400 })).toEqual({ left: 0, top: 114 });
  });

  it("held inside a picture smaller than the card", () => {
    expect(hoverCardPlace(50, 50, card, { width: 150, height: 80 })).toEqual({ left: 0, top: 0 });
  });
});
