import { act, render, screen } from "@testing-library/react";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { overflowOf, REVEAL_MARGIN_PX, revealScroll, useTabStrip } from "./tabStrip";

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

describe("the active tab kept whole", () => {
  // jsdom lays nothing out: each tab's place and width, and the strip's width, are set by hand.
  const layout = { strip: 300, tabs: [] as { left: number; width: number }[] };
  let resized: (() => void) | null = null;
  beforeEach(() => {
    layout.strip = 300;
    layout.tabs = [0, 1, 2, 3, 4].map((i) => ({ left: i * 100, width: 100 }));
    resized = null;
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(callback: () => void) {
          resized = callback;
        }
        observe() {}
        disconnect() {}
      },
    );
    const index = (el: HTMLElement) => Number(el.dataset.tabId);
    vi.spyOn(HTMLElement.prototype, "offsetLeft", "get").mockImplementation(function (this: HTMLElement) {
      return layout.tabs[index(this)]?.left ?? 0;
    });
    vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockImplementation(function (this: HTMLElement) {
      return layout.tabs[index(this)]?.width ?? 0;
    });
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockImplementation(function (this: HTMLElement) {
      return this.getAttribute("role") === "tablist" ? layout.strip : 0;
    });
    vi.spyOn(HTMLElement.prototype, "scrollWidth", "get").mockImplementation(function (this: HTMLElement) {
      return this.getAttribute("role") === "tablist" ? layout.tabs.reduce((end, t) => Math.max(end, t.left + t.width), 0) : 0;
    });
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  function Strip({ active }: { active: string }) {
    const ref = useRef<HTMLDivElement>(null);
    useTabStrip(ref, active, layout.tabs.length);
    return (
      <div role="tablist" ref={ref}>
        {layout.tabs.map((_, i) => (
          <div key={i} data-tab-id={String(i)} />
        ))}
      </div>
    );
  }
  const strip = () => screen.getByRole("tablist");

  it.each([
    ["the strip grows narrower", () => (layout.strip = 200)],
    ["the active tab grows wider (a longer title)", () => (layout.tabs[2].width = 180)],
  ])("after %s, without another active tab", (_case, change) => {
    render(<Strip active="2" />);
    // The third tab, cut at first, is brought in at the right end.
    expect(strip().scrollLeft).toBe(300 + REVEAL_MARGIN_PX - 300);
    change();
    act(() => resized?.());
    const { left, width } = layout.tabs[2];
    expect(left >= strip().scrollLeft && left + width <= strip().scrollLeft + layout.strip).toBe(true);
  });

  it("leaves a scroll of the user's own be", () => {
    render(<Strip active="0" />);
    strip().scrollLeft = 150;
    act(() => void strip().dispatchEvent(new Event("scroll")));
    expect(strip().scrollLeft).toBe(150);
  });
});
