// A flat outline that holds as a circle, a triangle and a square in turn and
// flows from each into the next.
import type { ModeOptions } from "../config";
import type { Dot } from "../geometry";

type Point = [number, number];

const HOLD = 1.4;
const BLEND = 0.9;
const CYCLE = HOLD + BLEND;
const SAMPLES = 160;

/** A closed polyline walked by the share of its length. */
function polyline(corners: Point[]): (p: number) => Point {
  const closed = [...corners, corners[0]];
  const lengths = closed.slice(1).map((q, i) => Math.hypot(q[0] - closed[i][0], q[1] - closed[i][1]));
  const total = lengths.reduce((a, b) => a + b, 0);
  return (p) => {
    let d = p * total;
    for (let i = 0; i < lengths.length; i++) {
      if (d <= lengths[i] || i === lengths.length - 1) {
        const s = lengths[i] ? Math.min(1, d / lengths[i]) : 0;
        return [closed[i][0] + (closed[i + 1][0] - closed[i][0]) * s, closed[i][1] + (closed[i + 1][1] - closed[i][1]) * s];
      }
      d -= lengths[i];
    }
    return closed[0];
  };
}

const OUTLINES: ((p: number) => Point)[] = [
  (p) => {
    const angle = -Math.PI / 2 + 2 * Math.PI * p;
    return [0.24 * Math.cos(angle), 0.24 * Math.sin(angle)];
  },
  polyline([[0, -0.26], [0.24, 0.16], [-0.24, 0.16]]),
  polyline([[0, -0.2], [0.2, -0.2], [0.2, 0.2], [-0.2, 0.2], [-0.2, -0.2]]),
];

const smoothStep = (x: number) => x * x * (3 - 2 * x);

/** `count` points at equal distances along a closed path, from its first point. */
function evenlyAlong(path: Point[], count: number): Point[] {
  const closed = [...path, path[0]];
  const lengths = closed.slice(1).map((q, i) => Math.hypot(q[0] - closed[i][0], q[1] - closed[i][1]));
  const total = lengths.reduce((a, b) => a + b, 0);
  const out: Point[] = [];
  let segment = 0, walked = 0;
  for (let k = 0; k < count; k++) {
    const d = (total * k) / count;
    while (segment < lengths.length - 1 && walked + lengths[segment] < d) walked += lengths[segment++];
    const s = lengths[segment] ? (d - walked) / lengths[segment] : 0;
    const a = closed[segment], b = closed[segment + 1];
    out.push([a[0] + (b[0] - a[0]) * s, a[1] + (b[1] - a[1]) * s]);
  }
  return out;
}

export function morph(t: number, size: number, o: ModeOptions): Dot[] {
  const spread = o.spread ?? 1;
  const cycle = Math.floor(t / CYCLE);
  const local = t - cycle * CYCLE;
  const current = OUTLINES[((cycle % 3) + 3) % 3];
  const next = OUTLINES[(((cycle + 1) % 3) + 3) % 3];
  const blend = local <= HOLD ? 0 : smoothStep((local - HOLD) / BLEND);
  const path = Array.from({ length: SAMPLES }, (_, j): Point => {
    const [ax, ay] = current(j / SAMPLES);
    const [bx, by] = next(j / SAMPLES);
    return [(ax + (bx - ax) * blend) * spread, (ay + (by - ay) * blend) * spread];
  });
  const breathing = 1 + 0.02 * Math.sin(3.1 * local);
  const r = Math.max(0.35, o.rDot * 1.35 * spread * size);
  return evenlyAlong(path, Math.max(6, Math.round(34 * o.iconD))).map(([x, y]) => ({
    x: size / 2 + x * breathing * size,
    y: size / 2 + y * breathing * size,
    z: 0,
    r,
    white: 0.1,
  }));
}
