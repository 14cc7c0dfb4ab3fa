// The tiny random nudge that parts bodies in one place, from the same seeded
// generator as d3's force simulation, so that a layout is the same every time.
export type Jiggle = () => number;

const nudge = (s: number): number => (s / 4294967296 - 0.5) * 1e-6;

export function seededJiggle(): Jiggle {
  let s = 1;
  return () => {
    s = (1664525 * s + 1013904223) % 4294967296;
    return nudge(s);
  };
}

/**
 * The nudge of one body in the repulsion, the `n`th of that body in that
 * tick: it depends on nothing else, so the bodies may be worked out in any
 * order and by any worker and still land in the same places.
 */
export function bodyJiggle(tick: number, body: number, n: number): number {
  let h = Math.imul(tick + 1, 0x9e3779b1) ^ Math.imul(body + 1, 0x85ebca77) ^ Math.imul(n + 1, 0xc2b2ae3d);
  h = Math.imul(h ^ (h >>> 16), 0x7feb352d);
  h = Math.imul(h ^ (h >>> 15), 0x846ca68b);
  return nudge((h ^ (h >>> 16)) >>> 0);
}
