// Faint orbit traces at many tilts, each with a few particles running round it.
import type { ModeOptions } from "../config";
import { cross, hash, length, radiusScale, viewOf, type Dot, type Vec } from "../geometry";

export function orbits(t: number, size: number, o: ModeOptions): Dot[] {
  const R = (size / 2) * 0.82;
  const c = radiusScale(size, o.rsPow);
  const view = viewOf(0.12 * t, 0.3, size, 1);
  const dots: Dot[] = [];
  for (let k = 0; k < o.orbitN; k++) {
    const h1 = hash(k, 1.7), h2 = hash(k, 5.2), h3 = hash(k, 8.9);
    const radius = R * (0.45 + 0.52 * h1);
    const theta = Math.acos(2 * h2 - 1);
    const phi = 2 * Math.PI * h1;
    const n: Vec = [Math.sin(theta) * Math.cos(phi), Math.cos(theta), Math.sin(theta) * Math.sin(phi)];
    const u0: Vec = [-Math.cos(theta), Math.sin(theta) * Math.cos(phi), 0];
    const ul = Math.max(length(u0), 0.000001);
    const U: Vec = [u0[0] / ul, u0[1] / ul, u0[2] / ul];
    const V = cross(n, U);
    const at = (q: number) => {
      const cq = Math.cos(q), sq = Math.sin(q);
      const p = view([(U[0] * cq + V[0] * sq) * radius, (U[1] * cq + V[1] * sq) * radius, (U[2] * cq + V[2] * sq) * radius]);
      return { p, near: (p.depth / radius + 1) / 2 };
    };
    const omega = (0.25 + 0.55 * h3) * (h3 > 0.5 ? 1 : -1);
    for (let j = 0; j < o.ghostN; j++) {
      const { p, near } = at((2 * Math.PI * j) / o.ghostN);
      dots.push({ x: p.x, y: p.y, z: p.depth, r: o.ghostR * c, white: 0.72, a: o.ghostA * (0.4 + 0.6 * near) });
    }
    for (let j = 0; j < o.particles; j++) {
      const { p, near } = at(omega * t + (2 * Math.PI * j) / o.particles + 6 * h2);
      dots.push({ x: p.x, y: p.y, z: p.depth, r: (o.partR + o.partRDepth * near) * c, white: 0.3 - 0.22 * near });
    }
  }
  return dots;
}
