// The layout's many-body repulsion by the Barnes–Hut approximation: every
// tick the bodies are sorted into an octree of flat arrays, each cell knowing
// the centre and the sum of its charges, and a body feels a cell that is far
// enough away (its width over the distance below theta) as one charge at that
// centre. The cost grows as n log n. The tree and the forces are those of
// d3-force-3d, which the layout ran on before and whose picture it keeps: the
// same cube around the bodies, cells split until each holds one place, and a
// cell's charge the sum of its children's scaled by the square root of 1/2.
import type { Jiggle } from "./jiggle";

export const CHARGE = -30;
const THETA2 = 0.81;
const DISTANCE_MIN2 = 1;
/** The scale of a cell's charge over its children's, as d3-force-3d has it for eight children. */
const CELL_CHARGE_SCALE = Math.SQRT1_2;

// Numbers kept per cell: the charge's centre (x, y, z), the charge, and the
// squared distance beyond which the cell counts as far (width² / theta²).
const F = 5;
// And: the first child (-1 for a leaf), then the number of children, or for a
// leaf where its bodies start in the order.
const I = 2;

export class ManyBodyForce {
  private capacity = 0;
  private numbers = new Float64Array(0);
  private links = new Int32Array(0);
  private ranges = new Int32Array(0); // start and end in the order, two per cell
  private middles = new Float64Array(0); // the cell's geometric middle and width, four per cell
  private readonly order: Int32Array;
  private readonly scratch: Int32Array;
  private readonly leafOf: Int32Array;
  private stack = new Int32Array(0);
  private cells = 0;

  constructor(
    private readonly count: number,
    private readonly jiggle: Jiggle,
  ) {
    this.order = new Int32Array(count);
    this.scratch = new Int32Array(count);
    this.leafOf = new Int32Array(count);
    this.grow(Math.max(64, 3 * count));
  }

  private grow(capacity: number): void {
    const more = <T extends Float64Array | Int32Array>(from: T, size: number): T => {
      const to = (from instanceof Float64Array ? new Float64Array(size) : new Int32Array(size)) as T;
      to.set(from.subarray(0, Math.min(from.length, size)));
      return to;
    };
    this.numbers = more(this.numbers, capacity * F);
    this.links = more(this.links, capacity * I);
    this.ranges = more(this.ranges, capacity * 2);
    this.middles = more(this.middles, capacity * 4);
    this.stack = new Int32Array(capacity);
    this.capacity = capacity;
  }

  private newCell(from: number, to: number, mx: number, my: number, mz: number, width: number): number {
    if (this.cells === this.capacity) this.grow(this.capacity * 2);
    const c = this.cells++;
    this.ranges[2 * c] = from;
    this.ranges[2 * c + 1] = to;
    this.links[I * c] = -1;
    this.links[I * c + 1] = 0;
    this.middles[4 * c] = mx;
    this.middles[4 * c + 1] = my;
    this.middles[4 * c + 2] = mz;
    this.middles[4 * c + 3] = width;
    this.numbers[F * c + 4] = (width * width) / THETA2;
    return c;
  }

  /** Whether the bodies of this stretch of the order all sit in one place. */
  private onePlace(p: Float64Array, from: number, to: number): boolean {
    const first = 3 * this.order[from];
    for (let k = from + 1; k < to; k++) {
      const b = 3 * this.order[k];
      if (p[b] !== p[first] || p[b + 1] !== p[first + 1] || p[b + 2] !== p[first + 2]) return false;
    }
    return true;
  }

  /** Splits a cell's bodies into its eight octants, and makes a cell of each one that holds any. */
  private split(p: Float64Array, c: number, counts: Int32Array, offsets: Int32Array): void {
    const { order, scratch, ranges, middles } = this;
    const from = ranges[2 * c], to = ranges[2 * c + 1];
    const mx = middles[4 * c], my = middles[4 * c + 1], mz = middles[4 * c + 2], w = middles[4 * c + 3];
    const octant = (b: number) => (p[3 * b] >= mx ? 1 : 0) | (p[3 * b + 1] >= my ? 2 : 0) | (p[3 * b + 2] >= mz ? 4 : 0);
    counts.fill(0);
    for (let k = from; k < to; k++) counts[octant(order[k])]++;
    for (let o = 0, at = from; o < 8; o++) {
      offsets[o] = at;
      at += counts[o];
    }
    for (let k = from; k < to; k++) scratch[offsets[octant(order[k])]++] = order[k];
    order.set(scratch.subarray(from, to), from);
    const q = w / 4;
    for (let o = 0, childFrom = from; o < 8; o++) {
      if (counts[o] === 0) continue;
      const child = this.newCell(childFrom, childFrom + counts[o], mx + (o & 1 ? q : -q), my + (o & 2 ? q : -q), mz + (o & 4 ? q : -q), w / 2);
      if (this.links[I * c] < 0) this.links[I * c] = child;
      this.links[I * c + 1]++;
      childFrom += counts[o];
    }
  }

  /**
   * Sorts the bodies into the octree, parents before children. The root is
   * d3-octree's: a cube from the whole numbers below the bodies, its side
   * doubled from 1 until it holds them all.
   */
  private build(p: Float64Array): void {
    const n = this.count;
    let x0 = Infinity, y0 = Infinity, z0 = Infinity, x1 = -Infinity, y1 = -Infinity, z1 = -Infinity;
    for (let i = 0; i < n; i++) {
      const x = p[3 * i], y = p[3 * i + 1], z = p[3 * i + 2];
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
      if (z < z0) z0 = z;
      if (z > z1) z1 = z;
      this.order[i] = i;
    }
    x0 = Math.floor(x0);
    y0 = Math.floor(y0);
    z0 = Math.floor(z0);
    let side = 1;
    while (x1 >= x0 + side || y1 >= y0 + side || z1 >= z0 + side) side *= 2;
    this.cells = 0;
    this.newCell(0, n, x0 + side / 2, y0 + side / 2, z0 + side / 2, side);
    const counts = new Int32Array(8);
    const offsets = new Int32Array(8);
    for (let c = 0; c < this.cells; c++) {
      const from = this.ranges[2 * c], to = this.ranges[2 * c + 1];
      if (to - from > 1 && !this.onePlace(p, from, to)) this.split(p, c, counts, offsets);
    }
    // Charges and their centres, children before parents.
    const { numbers, links, ranges, order } = this;
    for (let c = this.cells - 1; c >= 0; c--) {
      const first = links[I * c];
      if (first < 0) {
        const from = ranges[2 * c], to = ranges[2 * c + 1];
        const b = 3 * order[from];
        numbers[F * c] = p[b];
        numbers[F * c + 1] = p[b + 1];
        numbers[F * c + 2] = p[b + 2];
        numbers[F * c + 3] = CHARGE * (to - from);
        links[I * c + 1] = from;
        for (let k = from; k < to; k++) this.leafOf[order[k]] = c;
        continue;
      }
      let sx = 0, sy = 0, sz = 0, charge = 0, weight = 0;
      for (let d = first, last = first + links[I * c + 1]; d < last; d++) {
        const q = numbers[F * d + 3], m = Math.abs(q);
        charge += q;
        weight += m;
        sx += m * numbers[F * d];
        sy += m * numbers[F * d + 1];
        sz += m * numbers[F * d + 2];
      }
      numbers[F * c] = sx / weight;
      numbers[F * c + 1] = sy / weight;
      numbers[F * c + 2] = sz / weight;
      numbers[F * c + 3] = charge * CELL_CHARGE_SCALE;
    }
  }

  /** Adds each body's repulsion at this alpha to its velocity. */
  apply(p: Float64Array, v: Float64Array, alpha: number): void {
    if (this.count === 0) return;
    this.build(p);
    const { numbers, links, order, leafOf, stack, jiggle } = this;
    // Bodies in tree order: neighbours in turn walk much the same cells.
    for (let k = 0; k < this.count; k++) {
      const i = order[k];
      const x = p[3 * i], y = p[3 * i + 1], z = p[3 * i + 2];
      const home = leafOf[i];
      let vx = 0, vy = 0, vz = 0;
      let top = 0;
      stack[top++] = 0;
      while (top > 0) {
        const c = stack[--top];
        const at = F * c;
        let dx = numbers[at] - x, dy = numbers[at + 1] - y, dz = numbers[at + 2] - z;
        let l = dx * dx + dy * dy + dz * dz;
        const first = links[I * c];
        if (first >= 0 && l <= numbers[at + 4]) {
          // Near: its children are looked at instead.
          for (let d = first, last = first + links[I * c + 1]; d < last; d++) stack[top++] = d;
          continue;
        }
        // A far cell as one charge, or a leaf's bodies, not counting this one.
        let q = numbers[at + 3];
        if (c === home) {
          q -= CHARGE;
          if (q === 0) continue;
        }
        // Bodies in one place push apart in some small direction, as in d3.
        if (dx === 0) {
          dx = jiggle();
          l += dx * dx;
        }
        if (dy === 0) {
          dy = jiggle();
          l += dy * dy;
        }
        if (dz === 0) {
          dz = jiggle();
          l += dz * dz;
        }
        if (l < DISTANCE_MIN2) l = Math.sqrt(DISTANCE_MIN2 * l);
        const f = (q * alpha) / l;
        vx += dx * f;
        vy += dy * f;
        vz += dz * f;
      }
      v[3 * i] += vx;
      v[3 * i + 1] += vy;
      v[3 * i + 2] += vz;
    }
  }
}
