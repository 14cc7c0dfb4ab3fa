// The tiny random nudge that parts bodies in one place, from the same seeded
// generator as d3's force simulation, so that a layout is the same every time.
export type Jiggle = () => number;

export function seededJiggle(): Jiggle {
  let s = 1;
  return () => {
    s = (1664525 * s + 1013904223) % 4294967296;
    return (s / 4294967296 - 0.5) * 1e-6;
  };
}
