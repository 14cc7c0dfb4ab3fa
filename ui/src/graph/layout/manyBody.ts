// The layout's many-body repulsion by the Barnes–Hut approximation: every
// tick the bodies are sorted into an octree of flat arrays, each cell knowing
// the centre and the sum of its charges, and a body feels a cell that is far
// enough away (its width over the distance below theta) as one charge at that
// centre. The cost grows as n log n. The tree and the forces are those of
// d3-force-3d, which the layout ran on before and whose picture it keeps: the
// same cube around the bodies, cells split until each holds one place, a
// cell's charge the sum of its children's scaled by the square root of 1/2,
// and the cells visited in d3's order.
// The cells are kept in that order (a cell, then its children's subtrees from
// the last octant to the first), each with the place just past its subtree:
// a body's walk steps to the next cell to look inside one, and past the
// subtree to take it whole, so the walk needs no stack.
// The force on each body depends only on the positions, so the bodies can be
// shared out (`forcesOn` a stretch of the tree's order) among several workers
// that each build the same tree: the sums come out bit for bit as on one.
import { bodyJiggle } from "./jiggle";

export const CHARGE = -30;
const THETA2 = 0.81;
const DISTANCE_MIN2 = 1;
/** The scale of a cell's charge over its children's, as d3-force-3d has it for eight children. */
const CELL_CHARGE_SCALE = Math.SQRT1_2;

// Numbers kept per cell: the charge's centre (x, y, z), the charge, and the
// squared distance beyond which the cell counts as far (width² / theta²; -1
// for a leaf, which always counts as far).
const F = 5;
// A cell still to be made while the tree is built: its stretch of the order
// and its parent, and its geometric middle and width.
const PI = 3;
const PF = 4;

export class ManyBodyForce {
  private capacity = 0;
  private numbers = new Float64Array(0);
  /** Per cell: the place just past its subtree. */
  private skip = new Int32Array(0);
  private parent = new Int32Array(0);
  /** Per cell while it is built: the weight of its children's charges (the sum of their sizes). */
  private weight = new Float64Array(0);
  private pendingInts = new Int32Array(0);
  private pendingNumbers = new Float64Array(0);
  private readonly order: Int32Array;
  private readonly scratch: Int32Array;
  private readonly octants: Uint8Array;
  private readonly leafOf: Int32Array;
  private cells = 0;
  private pending = 0;
  private tick = 0;
  private readonly forces: Float64Array;

  constructor(private readonly count: number) {
    this.forces = new Float64Array(3 * count);
    this.order = new Int32Array(count);
    this.scratch = new Int32Array(count);
    this.octants = new Uint8Array(count);
    this.leafOf = new Int32Array(count);
    this.grow(Math.max(64, 3 * count));
  }

  get bodyCount(): number {
    return this.count;
  }

  /** The bodies in the tree's order (after `build`): neighbours in space sit near each other. */
  get treeOrder(): Int32Array {
    return this.order;
  }

  private grow(capacity: number): void {
    const more = <T extends Float64Array | Int32Array | Uint8Array>(from: T, make: (size: number) => T, size: number): T => {
      const to = make(size);
      to.set(from.subarray(0, Math.min(from.length, size)));
      return to;
    };
    this.numbers = more(this.numbers, (s) => new Float64Array(s), capacity * F);
    this.skip = more(this.skip, (s) => new Int32Array(s), capacity);
    this.parent = more(this.parent, (s) => new Int32Array(s), capacity);
    this.weight = more(this.weight, (s) => new Float64Array(s), capacity);
    // A cell made leaves at most seven siblings waiting on each level above it.
    this.pendingInts = more(this.pendingInts, (s) => new Int32Array(s), capacity * PI);
    this.pendingNumbers = more(this.pendingNumbers, (s) => new Float64Array(s), capacity * PF);
    this.capacity = capacity;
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

  /**
   * Sorts the bodies into the octree, in the order its cells are walked. The
   * root is d3-octree's: a cube from the whole numbers below the bodies, its
   * side doubled from 1 until it holds them all. `tick` seeds the nudges of
   * bodies in one place, so that they do not depend on who works them out.
   */
  build(p: Float64Array, tick: number): void {
    this.tick = tick;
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
    this.pending = 0;
    this.wait(0, n, -1, x0 + side / 2, y0 + side / 2, z0 + side / 2, side);
    const counts = new Int32Array(8);
    const offsets = new Int32Array(8);
    while (this.pending > 0) {
      const w = --this.pending;
      if (this.cells === this.capacity) this.grow(this.capacity * 2);
      const { pendingInts: pi, pendingNumbers: pf } = this;
      const from = pi[PI * w], to = pi[PI * w + 1];
      const c = this.cells++;
      this.parent[c] = pi[PI * w + 2];
      this.skip[c] = 1; // its subtree's size, until the places past the subtrees are known
      this.weight[c] = 0;
      if (to - from > 1 && !this.onePlace(p, from, to)) this.makeInner(p, c, from, to, pf[PF * w], pf[PF * w + 1], pf[PF * w + 2], pf[PF * w + 3], counts, offsets);
      else this.makeLeaf(p, c, from, to);
    }
    this.sumCharges();
  }

  /** A cell still to be made, on top of those waiting. */
  private wait(from: number, to: number, parent: number, mx: number, my: number, mz: number, width: number): void {
    if (this.pending === this.capacity) this.grow(this.capacity * 2);
    const { pendingInts: pi, pendingNumbers: pf } = this;
    const w = this.pending++;
    pi[PI * w] = from;
    pi[PI * w + 1] = to;
    pi[PI * w + 2] = parent;
    pf[PF * w] = mx;
    pf[PF * w + 1] = my;
    pf[PF * w + 2] = mz;
    pf[PF * w + 3] = width;
  }

  private makeLeaf(p: Float64Array, c: number, from: number, to: number): void {
    const { numbers, order, leafOf } = this;
    const b = 3 * order[from];
    numbers[F * c] = p[b];
    numbers[F * c + 1] = p[b + 1];
    numbers[F * c + 2] = p[b + 2];
    numbers[F * c + 3] = CHARGE * (to - from);
    numbers[F * c + 4] = -1;
    for (let k = from; k < to; k++) leafOf[order[k]] = c;
  }

  /** A cell with children: its bodies split into octants, each octant that holds any waiting to be made. */
  private makeInner(p: Float64Array, c: number, from: number, to: number, mx: number, my: number, mz: number, w: number, counts: Int32Array, offsets: Int32Array): void {
    const { numbers } = this;
    numbers[F * c] = numbers[F * c + 1] = numbers[F * c + 2] = numbers[F * c + 3] = 0;
    numbers[F * c + 4] = (w * w) / THETA2;
    this.split(p, from, to, mx, my, mz, counts, offsets);
    // The first octant waits deepest, so the last is made (and walked) first.
    const q = w / 4;
    for (let o = 0, childFrom = from; o < 8; o++) {
      if (counts[o] === 0) continue;
      this.wait(childFrom, childFrom + counts[o], c, mx + (o & 1 ? q : -q), my + (o & 2 ? q : -q), mz + (o & 4 ? q : -q), w / 2);
      childFrom += counts[o];
    }
  }

  /** Splits a stretch of the order into its eight octants around the cell's middle, first to last. */
  private split(p: Float64Array, from: number, to: number, mx: number, my: number, mz: number, counts: Int32Array, offsets: Int32Array): void {
    const { order, scratch, octants } = this;
    counts.fill(0);
    for (let k = from; k < to; k++) {
      const b = 3 * order[k];
      const o = (p[b] >= mx ? 1 : 0) | (p[b + 1] >= my ? 2 : 0) | (p[b + 2] >= mz ? 4 : 0);
      octants[k] = o;
      counts[o]++;
    }
    for (let o = 0, at = from; o < 8; o++) {
      offsets[o] = at;
      at += counts[o];
    }
    for (let k = from; k < to; k++) scratch[offsets[octants[k]]++] = order[k];
    order.set(scratch.subarray(from, to), from);
  }

  /**
   * Charges and their centres, children before parents: a cell's children are
   * added to it first octant first, and each cell learns where its subtree ends.
   */
  private sumCharges(): void {
    const { numbers, skip, parent, weight } = this;
    for (let c = this.cells - 1; c >= 0; c--) {
      const at = F * c;
      if (numbers[at + 4] >= 0) {
        const m = weight[c];
        numbers[at] /= m;
        numbers[at + 1] /= m;
        numbers[at + 2] /= m;
        numbers[at + 3] *= CELL_CHARGE_SCALE;
      }
      const size = skip[c];
      skip[c] = c + size;
      const up = parent[c];
      if (up < 0) continue;
      skip[up] += size;
      const q = numbers[at + 3], m = Math.abs(q), to = F * up;
      numbers[to + 3] += q;
      weight[up] += m;
      numbers[to] += m * numbers[at];
      numbers[to + 1] += m * numbers[at + 1];
      numbers[to + 2] += m * numbers[at + 2];
    }
  }

  /** Adds each body's repulsion at this alpha to its velocity. */
  apply(p: Float64Array, v: Float64Array, alpha: number, tick: number): void {
    if (this.count === 0) return;
    this.build(p, tick);
    const { forces, order } = this;
    this.forcesOn(p, alpha, 0, this.count, forces);
    for (let k = 0; k < this.count; k++) {
      const i = 3 * order[k];
      v[i] += forces[3 * k];
      v[i + 1] += forces[3 * k + 1];
      v[i + 2] += forces[3 * k + 2];
    }
  }

  /**
   * The repulsion at this alpha on the bodies at places `from` to `to` of the
   * tree's order (after `build` from the same positions), written to `out`
   * three numbers a body from its start.
   */
  forcesOn(p: Float64Array, alpha: number, from: number, to: number, out: Float64Array): void {
    const { numbers, skip, order, leafOf, tick, cells } = this;
    // Bodies in tree order: neighbours in turn walk much the same cells.
    for (let k = from; k < to; k++) {
      const i = order[k];
      const x = p[3 * i], y = p[3 * i + 1], z = p[3 * i + 2];
      const home = leafOf[i];
      let vx = 0, vy = 0, vz = 0;
      let nudges = 0;
      for (let c = 0; c < cells; ) {
        const at = F * c;
        let dx = numbers[at] - x, dy = numbers[at + 1] - y, dz = numbers[at + 2] - z;
        let l = dx * dx + dy * dy + dz * dz;
        if (l <= numbers[at + 4]) {
          // Near: its children are looked at instead.
          c++;
          continue;
        }
        const next = skip[c];
        // A far cell as one charge, or a leaf's bodies, not counting this one.
        let q = numbers[at + 3];
        if (c === home) {
          q -= CHARGE;
          if (q === 0) {
            c = next;
            continue;
          }
        }
        c = next;
        // Bodies in one place push apart in some small direction, as in d3.
        if (dx === 0) {
          dx = bodyJiggle(tick, i, nudges++);
          l += dx * dx;
        }
        if (dy === 0) {
          dy = bodyJiggle(tick, i, nudges++);
          l += dy * dy;
        }
        if (dz === 0) {
          dz = bodyJiggle(tick, i, nudges++);
          l += dz * dz;
        }
        if (l < DISTANCE_MIN2) l = Math.sqrt(DISTANCE_MIN2 * l);
        const f = (q * alpha) / l;
        vx += dx * f;
        vy += dy * f;
        vz += dz * f;
      }
      const o = 3 * (k - from);
      out[o] = vx;
      out[o + 1] = vy;
      out[o + 2] = vz;
    }
  }
}
