// A sphere of rings cut into slabs that turn one move after another, then
// turn back in reverse, then rest.
import type { ModeOptions } from "../config";
import { hash, radiusScale, sphereRings, viewOf, type Dot, type Vec } from "../geometry";

const STEP = 0.42;
const REST = 1.2;

/** How long one cycle of moves, the moves undone, and the rest take, in units of t. */
export const rubikPeriod = (moveCount: number) => 2 * moveCount * STEP + REST;

interface Move {
  axis: 0 | 1 | 2;
  lo: number;
  hi: number;
  angle: number;
}

function movesOf(count: number): Move[] {
  return Array.from({ length: count }, (_, k) => {
    const lo = -1 + 0.5 * Math.min(3, Math.floor(4 * hash(k, 5.9)));
    return {
      axis: Math.min(2, Math.floor(3 * hash(k, 2.3))) as 0 | 1 | 2,
      lo,
      hi: lo + 0.5,
      angle: (Math.PI / 2) * (hash(k, 7.7) < 0.5 ? 1 : -1),
    };
  });
}

/** Each move's amount at the time, and which one is under way. */
function schedule(t: number, count: number): { amounts: number[]; active: number } {
  const amounts = new Array<number>(count).fill(0);
  const period = rubikPeriod(count);
  const s = ((t % period) + period) % period;
  if (s >= 2 * count * STEP) return { amounts, active: -1 };
  const l = Math.floor(s / STEP);
  const p = (s - STEP * l) / STEP;
  const e = 1 - (1 - Math.min(1, p / 0.7)) ** 3;
  const forward = l < count;
  const at = forward ? l : 2 * count - 1 - l;
  for (let k = 0; k < at; k++) amounts[k] = 1;
  amounts[at] = forward ? e : 1 - e;
  return { amounts, active: at };
}

function turn([x, y, z]: Vec, axis: 0 | 1 | 2, th: number): Vec {
  const c = Math.cos(th), s = Math.sin(th);
  if (axis === 0) return [x, y * c - z * s, y * s + z * c];
  if (axis === 1) return [x * c + z * s, y, z * c - x * s];
  return [x * c - y * s, x * s + y * c, z];
}

export function rubik(t: number, size: number, o: ModeOptions): Dot[] {
  const R = (size / 2) * 0.82;
  const c = radiusScale(size, o.rsPow);
  const view = viewOf(0.55 * t, 0.35 + 0.1 * Math.sin(0.9 * t), size, R);
  const moves = movesOf(o.moveCount);
  const { amounts, active } = schedule(t, o.moveCount);
  return sphereRings(o.latRings, o.lonDensity).map(({ point }) => {
    let v = point;
    let marked = false;
    moves.forEach((move, k) => {
      if (amounts[k] <= 0 || v[move.axis] < move.lo || v[move.axis] >= move.hi) return;
      v = turn(v, move.axis, move.angle * amounts[k]);
      if (k === active) marked = true;
    });
    const p = view(v);
    const near = (p.depth + 1) / 2;
    return {
      x: p.x,
      y: p.y,
      z: p.depth,
      r: (o.rBase + o.rDepth * near + (marked ? o.rActive : 0)) * c,
      white: o.inkFar - o.inkSpan * near - (marked ? 0.14 : 0),
    };
  });
}
