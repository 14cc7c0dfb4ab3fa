// Rings of a sphere that swell and settle one after another, like sound.
import type { ModeOptions } from "../config";
import { radiusScale, viewOf, type Dot } from "../geometry";

export function wave(t: number, size: number, o: ModeOptions): Dot[] {
  const R = (size / 2) * 0.874;
  const c = radiusScale(size, o.rsPow);
  const view = viewOf(0.18 * t, 0.38, size, 1);
  const dots: Dot[] = [];
  for (let f = 0; f <= o.rings; f++) {
    const lambda = -Math.PI / 2 + (Math.PI * f) / o.rings;
    const v = 0.62 * Math.sin(2.1 * t - 0.52 * f) + 0.38 * Math.sin(1.27 * t + 0.83 * f);
    const radius = R * (0.88 + 0.105 * v);
    const lift = Math.max(0, v);
    const n = Math.max(1, Math.round(Math.abs(Math.cos(lambda)) * o.lonDensity));
    for (let j = 0; j < n; j++) {
      const A = (2 * Math.PI * j) / n;
      const cl = Math.cos(lambda);
      const p = view([cl * Math.cos(A) * radius, Math.sin(lambda) * radius, cl * Math.sin(A) * radius]);
      const near = (p.depth / R + 1) / 2;
      dots.push({
        x: p.x,
        y: p.y,
        z: p.depth,
        r: (o.rBase + o.rDepth * near) * (1 + 0.4 * lift) * c,
        white: 0.66 - 0.56 * near - 0.1 * lift,
      });
    }
  }
  return dots;
}
