// A ribbon of bands winding over a faint sphere, its edges lighter and thinner.
import type { ModeOptions } from "../config";
import { cross, length, radiusScale, spherePoint, viewOf, type Dot, type Vec } from "../geometry";

export function ribbon(t: number, size: number, o: ModeOptions): Dot[] {
  const R = (size / 2) * 0.78;
  const c = radiusScale(size, o.rsPow);
  const spin = o.spin ?? 1;
  const view = viewOf(0.1 * t * spin, 0.3, size, 1);
  const dots: Dot[] = [];
  for (let i = 0; i < o.ghostN; i++) {
    const [x, y, z] = spherePoint(i, o.ghostN);
    const p = view([x * R, y * R, z * R]);
    const near = (p.depth / R + 1) / 2;
    dots.push({ x: p.x, y: p.y, z: p.depth, r: 0.8 * c, white: 0.78, a: 0.1 + 0.22 * near });
  }
  const f = 0.24 * t * spin;
  const g = 0.55 + 0.3 * Math.sin(0.18 * t) * spin;
  const P: Vec = [Math.cos(f), 0, Math.sin(f)];
  const Q: Vec = [-Math.sin(f) * Math.sin(g), Math.cos(g), Math.cos(f) * Math.sin(g)];
  const N = cross(P, Q);
  const bands = Math.max(1, Math.round(o.lanes * (o.bandMul ?? 1)));
  const middle = (bands - 1) / 2;
  for (let i = 0; i < bands; i++) {
    const offset = (i - middle) * 0.075;
    const edge = Math.abs(i - middle) / Math.max(1, middle);
    for (let j = 0; j < o.segs; j++) {
      const H = (2 * Math.PI * j) / o.segs;
      const w = (0.16 * Math.sin(3 * H - 1.7 * t + 0.22 * i) + 0.07 * Math.sin(5 * H + 1.1 * t)) * (o.wobMul ?? 1);
      const ch = Math.cos(H), sh = Math.sin(H), lift = offset + w;
      const v: Vec = [P[0] * ch + Q[0] * sh + N[0] * lift, P[1] * ch + Q[1] * sh + N[1] * lift, P[2] * ch + Q[2] * sh + N[2] * lift];
      const l = length(v);
      const p = view([(v[0] / l) * R, (v[1] / l) * R, (v[2] / l) * R]);
      const near = (p.depth / R + 1) / 2;
      dots.push({
        x: p.x,
        y: p.y,
        z: p.depth,
        r: (o.rBase + o.rDepth * near) * (1 - 0.25 * edge) * c,
        white: 0.52 - 0.44 * near + 0.18 * edge,
        a: 0.4 + 0.6 * near,
      });
    }
  }
  return dots;
}
