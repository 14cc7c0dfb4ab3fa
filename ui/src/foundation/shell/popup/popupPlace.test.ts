import { describe, expect, it } from "vitest";

import { popupPlace } from "./popupPlace";

const window = { width: 1000, height: 700 };
const menu = { width: 200, height: 150 };

describe("where a menu opens", () => {
  it.each([
    ["at a right-click with room", { x: 100, y: 100 }, { left: 100, top: 100 }],
    ["near the right edge: to the pointer's left", { x: 900, y: 100 }, { left: 700, top: 100 }],
    ["near the bottom: above the pointer", { x: 100, y: 650 }, { left: 100, top: 500 }],
    ["in the corner: up and left", { x: 990, y: 690 }, { left: 790, top: 540 }],
  ])("%s", (_case, at, place) => {
    expect(popupPlace(at, menu, window)).toEqual(place);
  });

  it("hangs under a button by its end edge, above it near the bottom, and never outside the window", () => {
    expect(popupPlace({ rect: { left: 880, top: 40, right: 920, bottom: 66 }, align: "end" }, menu, window)).toEqual({ left: 720, top: 70 });
    expect(popupPlace({ rect: { left: 100, top: 640, right: 140, bottom: 666 }, align: "start" }, menu, window)).toEqual({ left: 100, top: 486 });
    expect(popupPlace({ rect: { left: 10, top: 40, right: 60, bottom: 66 }, align: "end" }, menu, window)).toEqual({ left: 6, top: 70 });
  });
});
