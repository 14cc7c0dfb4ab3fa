// The layout with its repulsion, nearly all of a tick's work, shared out
// among helpers: each tick every helper that is free gets the positions,
// builds the same octree and works out the forces on its share of the tree's
// order, while this side works out the first share. A share whose helper is
// still busy, slow to answer (a loaded machine gives it no core) or gone is
// worked out here, piece by piece, until the helper's answer comes. Every
// number is the one a single thread gets, whoever works it out, so the
// picture is the same however many helpers there are and however they keep up.
import { ForceLayout, simulateLayout, type LayoutInput } from "./forceLayout";
import { ManyBodyForce } from "./manyBody";

/** What a helper is asked each tick. */
export interface RepulsionRequest {
  positions: Float64Array;
  alpha: number;
  tick: number;
  /** The stretch of the tree's order whose forces are wanted. */
  from: number;
  to: number;
}

/** A helper: the forces on the stretch asked for, three numbers a body in the tree's order. */
export interface RepulsionHelper {
  forcesOn(request: RepulsionRequest): Promise<Float64Array>;
}

/** A turn of this thread's event loop, in which the helpers' answers come in. */
export type Turn = () => Promise<void>;

/** Pieces of a share worked out here between looks at whether its helper has answered. */
const PIECES_PER_SHARE = 4;

/** Where share `s` of `shares` begins in the tree's order of `count` bodies. */
export const shareStart = (count: number, shares: number, s: number): number => Math.floor((count * s) / shares);

/** A helper's work: the octree from the positions, then the forces on the stretch asked for. */
export function repulsionWork(): (request: RepulsionRequest) => Float64Array {
  let force: ManyBodyForce | null = null;
  return ({ positions, alpha, tick, from, to }) => {
    const count = positions.length / 3;
    if (!force || force.bodyCount !== count) force = new ManyBodyForce(count);
    force.build(positions, tick);
    const out = new Float64Array(3 * (to - from));
    force.forcesOn(positions, alpha, from, to, out);
    return out;
  };
}

/** A turn by a message to this thread itself: unlike a timer's, it is not held back. */
export function messageTurn(): Turn {
  const { port1, port2 } = new MessageChannel();
  let resume: (() => void) | null = null;
  port1.onmessage = () => resume?.();
  return () =>
    new Promise((resolve) => {
      resume = resolve;
      port2.postMessage(0);
    });
}

/** Adds forces worked out for the stretch from `from` (the first `skip` bodies of it left out) to the velocities. */
function addInOrder(v: Float64Array, order: Int32Array, from: number, forces: Float64Array, skip = 0): void {
  for (let k = skip; k < forces.length / 3; k++) {
    const i = 3 * order[from + k];
    v[i] += forces[3 * k];
    v[i + 1] += forces[3 * k + 1];
    v[i + 2] += forces[3 * k + 2];
  }
}

/** The positions after this many ticks, the repulsion shared with the helpers (x, y, z of each body in turn). */
export async function simulateLayoutShared(
  input: LayoutInput,
  ticks: number,
  helpers: readonly RepulsionHelper[],
  turn: Turn = messageTurn(),
): Promise<Float64Array> {
  if (helpers.length === 0 || input.count === 0) return simulateLayout(input, ticks);
  const layout = new ForceLayout(input);
  const { count } = input;
  const shares = helpers.length + 1;
  const own = new Float64Array(3 * (Math.ceil(count / shares) + 1));
  // A helper is asked again only once it has answered; one that failed is asked no more.
  const free = helpers.map(() => true);
  let current = -1;
  let answers: (Float64Array | null)[] = [];
  for (let t = 0; t < ticks; t++) {
    layout.startTick();
    const { positions, velocities, alpha, manyBody } = layout;
    const tick = layout.ticksStarted - 1;
    current = tick;
    answers = new Array(shares).fill(null);
    const thisTick = answers;
    const asked = helpers.map((helper, h) => {
      if (!free[h]) return false;
      free[h] = false;
      const s = h + 1;
      helper.forcesOn({ positions, alpha, tick, from: shareStart(count, shares, s), to: shareStart(count, shares, s + 1) }).then(
        (forces) => {
          free[h] = true;
          if (current === tick) thisTick[s] = forces;
        },
        () => {},
      );
      return true;
    });
    manyBody.build(positions, tick);
    const order = manyBody.treeOrder;
    const workHere = (from: number, to: number) => {
      manyBody.forcesOn(positions, alpha, from, to, own);
      addInOrder(velocities, order, from, own.subarray(0, 3 * (to - from)));
    };
    workHere(0, shareStart(count, shares, 1));
    if (asked.some(Boolean)) await turn();
    for (let s = 1; s < shares; s++) {
      const from = shareStart(count, shares, s), to = shareStart(count, shares, s + 1);
      const piece = Math.max(1, Math.ceil((to - from) / PIECES_PER_SHARE));
      let done = from;
      while (done < to && !thisTick[s]) {
        const end = Math.min(to, done + piece);
        workHere(done, end);
        done = end;
        if (done < to && asked[s - 1]) await turn();
      }
      const answer = thisTick[s];
      if (answer && done < to) addInOrder(velocities, order, from, answer, done - from);
    }
    layout.finishTick();
  }
  return layout.positions;
}
