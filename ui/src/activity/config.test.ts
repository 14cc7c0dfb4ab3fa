import { describe, expect, it } from "vitest";

import { activityConfig } from "./config";
import { paintDots, type DotSurface } from "./paint";
import { MODES } from "./modes";
import { rubikPeriod } from "./modes/rubik";

const bands = (lanes: number, bandMul: number) => Math.max(1, Math.round(lanes * bandMul));

describe("the configuration of a state at a size", () => {
  it.each([
    ["composing", 64, { lanes: 3, segs: 44, ghostN: 38 }, 12],
    ["composing", 20, { lanes: 2, segs: 20, ghostN: 8 }, 10],
  ] as const)("%s at %i", (state, size, counts, bandCount) => {
    const { options } = activityConfig(state, size);
    expect({ lanes: options.lanes, segs: options.segs, ghostN: options.ghostN }).toEqual(counts);
    expect(bands(options.lanes, options.bandMul)).toBe(bandCount);
  });

  it("searching at 64 scales its rings and its radii", () => {
    const { mode, speed, options } = activityConfig("searching", 64);
    expect([mode, speed, options.latRings, options.lonDensity, options.scanMul, options.dimBase]).toEqual(["globe", 2.015, 11, 29, 4.08, 0.45]);
    expect(options.rBase).toBeCloseTo(0.69, 12);
    expect(options.rDepth).toBeCloseTo(1.955, 12);
  });

  it("working at 64 is the preset unchanged", () => {
    expect(activityConfig("working", 64)).toEqual({
      mode: "orbits",
      speed: 1.885,
      options: { orbitN: 12, ghostN: 40, ghostR: 0.9, ghostA: 0.5, particles: 3, partR: 1.2, partRDepth: 1.6, rsPow: 0.6, rMin: 0.3 },
    });
  });

  it("is worked out once per state and size", () => {
    expect(activityConfig("shaping", 20)).toBe(activityConfig("shaping", 20));
  });
});

describe("the modes", () => {
  it("a rubik cycle spans 12.96: 14 moves, the same undone, and 1.2 at rest", () => {
    const { options } = activityConfig("solving", 64);
    expect(rubikPeriod(options.moveCount)).toBeCloseTo(12.96, 12);
    const turned = (t: number) => MODES.rubik(t, 64, options);
    const whole = (t: number) => MODES.rubik(t, 64, { ...options, moveCount: 0 });
    // At rest the sphere is whole; the first move of the next cycle starts at 12.96.
    expect([11.8, 12.95, 13.3, 12.96 + 11.8].map((t) => JSON.stringify(turned(t)) === JSON.stringify(whole(t)))).toEqual([
      true,
      true,
      false,
      true,
    ]);
  });

  it("a frame of composing at 20 paints 10 bands of 20 dots and 8 trace dots", () => {
    const painted: number[] = [];
    const recorder: DotSurface = { fillCircle: (_x, _y, r) => void painted.push(r) };
    const { options } = activityConfig("composing", 20);
    paintDots(recorder, MODES.ribbon(3.7, 20, options), "light", options.rMin);
    expect(painted.length).toBe(208);
  });

  it.each(["working", "searching", "solving", "listening", "composing", "shaping"] as const)(
    "%s draws finite dots inside the square at both sizes",
    (state) => {
      for (const size of [64, 20] as const) {
        const { mode, options } = activityConfig(state, size);
        const dots = MODES[mode](5.3, size, options);
        expect(dots.length).toBeGreaterThan(5);
        for (const d of dots) {
          expect([d.x, d.y, d.r, d.white].every(Number.isFinite)).toBe(true);
          expect(d.x).toBeGreaterThanOrEqual(0);
          expect(d.x).toBeLessThanOrEqual(size);
        }
      }
    },
  );
});

describe("painting", () => {
  it("goes farthest first, skips the faintest, greys by theme and keeps the smallest radius", () => {
    const painted: [number, number, number][] = [];
    const recorder: DotSurface = { fillCircle: (_x, _y, r, grey, opacity) => void painted.push([r, grey, opacity]) };
    const dots = [
      { x: 0, y: 0, z: 1, r: 2, white: 0.2 },
      { x: 0, y: 0, z: -1, r: 0.1, white: 1.4, a: 0.5 },
      { x: 0, y: 0, z: 0, r: 1, white: 0.5, a: 0.01 },
    ];
    paintDots(recorder, dots, "light", 0.3);
    paintDots(recorder, dots, "dark", 0.3);
    expect(painted).toEqual([
      [0.3, 255, 0.5],
      [2, 51, 1],
      [0.3, 0, 0.5],
      [2, 204, 1],
    ]);
  });
});
