// The graph's 3-D force simulation over flat arrays of numbers, so that it
// runs as well in a worker as on the page: links pull their ends towards 30
// apart, every body repels every other (Barnes–Hut, `ManyBodyForce`), and the
// whole is kept centred on the origin. Start positions, alpha, velocity decay
// and link strengths are those of d3's force simulation. A tick is three
// steps, so that the repulsion between the first and the last can be worked
// out elsewhere (`sharedLayout`): links, repulsion, then centring and moving.
import { seededJiggle } from "./jiggle";
import { ManyBodyForce } from "./manyBody";

/** What the simulation needs of a graph: how many bodies, and each link's ends by body index. */
export interface LayoutInput {
  count: number;
  sources: Int32Array;
  targets: Int32Array;
}

const LINK_DISTANCE = 30;
const ALPHA_MIN = 0.001;
const ALPHA_DECAY = 1 - Math.pow(ALPHA_MIN, 1 / 300);
const VELOCITY_KEPT = 0.6;
const INITIAL_RADIUS = 10;
const INITIAL_ROLL = Math.PI * (3 - Math.sqrt(5));
const INITIAL_YAW = (Math.PI * 20) / (9 + Math.sqrt(221));

export class ForceLayout {
  /** x, y, z of each body in turn. */
  readonly positions: Float64Array;
  /** x, y, z of each body's velocity: the repulsion adds to them between a tick's steps. */
  readonly velocities: Float64Array;
  private readonly strengths: Float64Array;
  private readonly bias: Float64Array;
  /** The repulsion, which `tick` applies on this thread. */
  readonly manyBody: ManyBodyForce;
  private readonly jiggle = seededJiggle();
  private currentAlpha = 1;
  private ticks = 0;

  constructor(private readonly input: LayoutInput) {
    const { count, sources, targets } = input;
    this.positions = new Float64Array(count * 3);
    this.velocities = new Float64Array(count * 3);
    // Bodies start on a spiral through a sphere, as in d3.
    for (let i = 0; i < count; i++) {
      const radius = INITIAL_RADIUS * Math.cbrt(0.5 + i);
      const roll = i * INITIAL_ROLL;
      const yaw = i * INITIAL_YAW;
      this.positions[3 * i] = radius * Math.sin(roll) * Math.cos(yaw);
      this.positions[3 * i + 1] = radius * Math.cos(roll);
      this.positions[3 * i + 2] = radius * Math.sin(roll) * Math.sin(yaw);
    }
    const degree = new Int32Array(count);
    for (let k = 0; k < sources.length; k++) {
      degree[sources[k]]++;
      degree[targets[k]]++;
    }
    this.strengths = new Float64Array(sources.length);
    this.bias = new Float64Array(sources.length);
    for (let k = 0; k < sources.length; k++) {
      const s = degree[sources[k]], t = degree[targets[k]];
      this.strengths[k] = 1 / Math.min(s, t);
      this.bias[k] = s / (s + t);
    }
    this.manyBody = new ManyBodyForce(count);
  }

  private pullLinks(): void {
    const p = this.positions, v = this.velocities, { sources, targets } = this.input;
    for (let k = 0; k < sources.length; k++) {
      const s = 3 * sources[k], t = 3 * targets[k];
      let x = p[t] + v[t] - p[s] - v[s] || this.jiggle();
      let y = p[t + 1] + v[t + 1] - p[s + 1] - v[s + 1] || this.jiggle();
      let z = p[t + 2] + v[t + 2] - p[s + 2] - v[s + 2] || this.jiggle();
      let l = Math.sqrt(x * x + y * y + z * z);
      l = ((l - LINK_DISTANCE) / l) * this.currentAlpha * this.strengths[k];
      x *= l;
      y *= l;
      z *= l;
      const b = this.bias[k];
      v[t] -= x * b;
      v[t + 1] -= y * b;
      v[t + 2] -= z * b;
      v[s] += x * (1 - b);
      v[s + 1] += y * (1 - b);
      v[s + 2] += z * (1 - b);
    }
  }

  private centre(): void {
    const p = this.positions, n = this.input.count;
    let sx = 0, sy = 0, sz = 0;
    for (let i = 0; i < n; i++) {
      sx += p[3 * i];
      sy += p[3 * i + 1];
      sz += p[3 * i + 2];
    }
    sx /= n;
    sy /= n;
    sz /= n;
    for (let i = 0; i < n; i++) {
      p[3 * i] -= sx;
      p[3 * i + 1] -= sy;
      p[3 * i + 2] -= sz;
    }
  }

  /** This tick's alpha (after `startTick`). */
  get alpha(): number {
    return this.currentAlpha;
  }

  /** How many ticks have started: the one under way is this less one. */
  get ticksStarted(): number {
    return this.ticks;
  }

  /** A tick's first step: alpha cools and the links pull. */
  startTick(): void {
    this.ticks++;
    this.currentAlpha += -this.currentAlpha * ALPHA_DECAY;
    this.pullLinks();
  }

  /** A tick's last step, once the repulsion is in the velocities: the whole is centred and every body moves. */
  finishTick(): void {
    this.centre();
    const p = this.positions, v = this.velocities;
    for (let k = 0; k < p.length; k++) p[k] += v[k] *= VELOCITY_KEPT;
  }

  tick(): void {
    if (this.input.count === 0) return;
    this.startTick();
    this.manyBody.apply(this.positions, this.velocities, this.currentAlpha, this.ticks - 1);
    this.finishTick();
  }
}

/** The positions after this many ticks (x, y, z of each body in turn). */
export function simulateLayout(input: LayoutInput, ticks: number): Float64Array {
  const layout = new ForceLayout(input);
  for (let t = 0; t < ticks; t++) layout.tick();
  return layout.positions;
}
