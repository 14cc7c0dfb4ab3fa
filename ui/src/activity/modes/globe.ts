// A turning globe of rings with a bright scan sweeping round it.
import type { ModeOptions } from "../config";
import { radiusScale, sphereRings, viewOf, wrap, type Dot } from "../geometry";

export function globe(t: number, size: number, o: ModeOptions): Dot[] {
  const R = (size / 2) * 0.82;
  const c = radiusScale(size, o.rsPow);
  const view = viewOf(0.5 * t, 0.4 + 0.06 * Math.sin(0.35 * t), size, R);
  const u = t * (0.5 + 1.2 * (o.scanMul ?? 1));
  const dimBase = o.dimBase ?? 1;
  return sphereRings(o.latRings, o.lonDensity).map(({ point, longitude }) => {
    const p = view(point);
    const near = (p.depth + 1) / 2;
    const spot = Math.exp(-(wrap(longitude + 0.5 * t - u) ** 2) / 0.18) * Math.max(0, p.depth);
    return {
      x: p.x,
      y: p.y,
      z: p.depth,
      r: (o.rBase + o.rDepth * near + o.rBoost * spot) * c,
      white: o.inkFar - o.inkSpan * near,
      a: dimBase + (1 - dimBase) * Math.min(1, spot),
    };
  });
}
