import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { ActivityAnimation } from "./ActivityAnimation";
import { ActivityIndicator } from "./ActivityIndicator";
import { activityConfig } from "./config";
import { resolveInkTheme } from "./inkTheme";
import { MODES } from "./modes";
import { paintDots, type DotSurface } from "./paint";

// A 2-D context that records the circles drawn between clears.
interface Recording {
  clears: number;
  circles: string[];
}
let recording: Recording;
let queued: Map<number, FrameRequestCallback>;
let reducedMotion: boolean;

function fakeContext(): Partial<CanvasRenderingContext2D> {
  let style = "";
  let alpha = 1;
  let r = 0;
  return {
    setTransform: () => {},
    clearRect: () => {
      recording.clears++;
      recording.circles = [];
    },
    beginPath: () => {},
    arc: (_x: number, _y: number, radius: number) => void (r = radius),
    fill: () => void recording.circles.push(`${style}/${alpha}/${r}`),
    set fillStyle(v: string) {
      style = v;
    },
    set globalAlpha(v: number) {
      alpha = v;
    },
  };
}

beforeEach(() => {
  recording = { clears: 0, circles: [] };
  queued = new Map();
  reducedMotion = false;
  let next = 1;
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(() => fakeContext() as CanvasRenderingContext2D);
  vi.stubGlobal("requestAnimationFrame", vi.fn((cb: FrameRequestCallback) => (queued.set(next, cb), next++)));
  vi.stubGlobal("cancelAnimationFrame", vi.fn((id: number) => queued.delete(id)));
  vi.stubGlobal(
    "matchMedia",
    vi.fn((query: string) => ({
      matches: query.includes("reduced-motion") ? reducedMotion : false,
      addEventListener: () => {},
      removeEventListener: () => {},
    })),
  );
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  Object.defineProperty(document, "hidden", { configurable: true, value: false });
});

const runFrames = () =>
  act(() => {
    const now = [...queued.entries()];
    queued.clear();
    for (const [, cb] of now) cb(performance.now());
  });

/** What a still frame of the state looks like when painted in a theme. */
function stillFrame(state: "working" | "composing", size: 64 | 20, theme: "light" | "dark"): string[] {
  const circles: string[] = [];
  const surface: DotSurface = { fillCircle: (_x, _y, r, grey, a) => void circles.push(`rgb(${grey}, ${grey}, ${grey})/${a}/${r}`) };
  const { mode, options } = activityConfig(state, size);
  paintDots(surface, MODES[mode](0.6, size, options), theme, options.rMin);
  return circles;
}

describe("the activity animation", () => {
  it("is one canvas with the role of an image and the state's label, at the size's pixels", () => {
    render(<ActivityAnimation state="searching" size={20} data-extra="yes" />);
    const canvas = screen.getByRole("img", { name: "Searching…" });
    expect([canvas.getAttribute("width"), canvas.style.width, canvas.dataset.extra]).toEqual(["20", "20px", "yes"]);
  });

  it("with reduced motion paints one still frame at t = 0.6 and asks for no frame", () => {
    reducedMotion = true;
    render(<ActivityAnimation state="composing" size={20} theme="light" />);
    expect(recording.clears).toBe(1);
    expect(recording.circles).toEqual(stillFrame("composing", 20, "light"));
    expect(requestAnimationFrame).not.toHaveBeenCalled();
  });

  it("draws a frame at each refresh until the document is hidden, and again once it shows", () => {
    render(<ActivityAnimation state="working" />);
    runFrames();
    runFrames();
    expect(recording.clears).toBe(3);
    Object.defineProperty(document, "hidden", { configurable: true, value: true });
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    runFrames();
    expect([recording.clears, queued.size]).toEqual([3, 0]);
    Object.defineProperty(document, "hidden", { configurable: true, value: false });
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    runFrames();
    expect(recording.clears).toBe(4);
  });

  it("stops when removed", () => {
    const { unmount } = render(<ActivityAnimation />);
    unmount();
    expect(queued.size).toBe(0);
  });
});

describe("the auto theme", () => {
  it("a data-theme light on a parent wins over a class dark higher up", () => {
    const outer = document.createElement("div");
    outer.className = "dark";
    outer.innerHTML = '<div data-theme="light"><span class="x"><canvas></canvas></span></div><canvas></canvas>';
    document.body.append(outer);
    const [inner, direct] = outer.querySelectorAll("canvas");
    expect([resolveInkTheme(inner), resolveInkTheme(direct)]).toEqual(["light", "dark"]);
    outer.remove();
  });
});

describe("the activity indicator", () => {
  it.each([
    [40, 64],
    [32, 64],
    [31, 20],
  ])("at size %i draws at %i, in light ink even in a dark window", (asked, drawn) => {
    reducedMotion = true;
    document.documentElement.classList.add("dark");
    render(<ActivityIndicator size={asked} />);
    document.documentElement.classList.remove("dark");
    const canvas = screen.getByRole("img", { name: "Working" });
    expect(canvas.getAttribute("width")).toBe(String(drawn));
    expect(recording.circles).toEqual(stillFrame("working", drawn as 64 | 20, "light"));
  });
});
