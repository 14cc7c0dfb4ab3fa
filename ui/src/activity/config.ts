// The states of the activity animation, the mode each draws, and each mode's
// options at the two sizes it is tuned for. A configuration is worked out
// once per state and size for the run.
export type ActivityState = "working" | "searching" | "solving" | "listening" | "composing" | "shaping";
export type ActivityMode = "orbits" | "globe" | "rubik" | "wave" | "ribbon" | "morph";
export type ActivitySize = 64 | 20;
export type ModeOptions = Record<string, number>;

export const STATES: Record<ActivityState, { mode: ActivityMode; label: string }> = {
  working: { mode: "orbits", label: "Working…" },
  searching: { mode: "globe", label: "Searching…" },
  solving: { mode: "rubik", label: "Solving…" },
  listening: { mode: "wave", label: "Listening…" },
  composing: { mode: "ribbon", label: "Composing…" },
  shaping: { mode: "morph", label: "Shaping…" },
};

const PRESETS: Record<ActivityMode, ModeOptions> = {
  globe: { latRings: 17, lonDensity: 44, rBase: 0.6, rDepth: 1.7, rBoost: 1, inkFar: 0.62, inkSpan: 0.54, rsPow: 0.6, rMin: 0.3 },
  orbits: { orbitN: 12, ghostN: 40, ghostR: 0.9, ghostA: 0.5, particles: 3, partR: 1.2, partRDepth: 1.6, rsPow: 0.6, rMin: 0.3 },
  rubik: {
    latRings: 15, lonDensity: 40, moveCount: 14, rBase: 0.6, rDepth: 1.7, rActive: 0.3, inkFar: 0.62, inkSpan: 0.54,
    rsPow: 0.6, rMin: 0.3,
  },
  wave: { rings: 15, lonDensity: 40, rBase: 0.6, rDepth: 1.7, rsPow: 0.6, rMin: 0.3 },
  ribbon: { lanes: 5, segs: 88, ghostN: 150, rBase: 1.1, rDepth: 1.7, rsPow: 0.6, rMin: 0.3 },
  morph: { rDot: 0.021, iconD: 1, rMin: 0.25 },
};

interface Tuning {
  speed: number;
  count: number;
  size: number;
  extra?: ModeOptions;
}

const TUNINGS: Record<ActivityMode, Record<ActivitySize, Tuning>> = {
  orbits: { 64: { speed: 1.885, count: 1, size: 1 }, 20: { speed: 3.9, count: 0.238, size: 2.4 } },
  globe: {
    64: { speed: 2.015, count: 0.42, size: 1.15, extra: { scanMul: 4.08, dimBase: 0.45 } },
    20: { speed: 2.665, count: 0.105, size: 1.75, extra: { scanMul: 4.335, dimBase: 0.45 } },
  },
  rubik: { 64: { speed: 1.82, count: 0.35, size: 1.05 }, 20: { speed: 1.95, count: 0.088, size: 1.9 } },
  wave: { 64: { speed: 4.388, count: 0.341, size: 1 }, 20: { speed: 3.998, count: 0.105, size: 1.6 } },
  ribbon: {
    64: { speed: 2.34, count: 0.25, size: 0.85, extra: { spin: 0, bandMul: 3.9, wobMul: 1 } },
    20: { speed: 3.12, count: 0.051, size: 1.073, extra: { spin: 0, bandMul: 4.94, wobMul: 1 } },
  },
  morph: {
    64: { speed: 2.405, count: 0.54, size: 0.395, extra: { spread: 1.45 } },
    20: { speed: 2.08, count: 0.53, size: 1.011, extra: { spread: 1.45 } },
  },
};

const COUNT_PAIRS = [
  ["latRings", "lonDensity"],
  ["rings", "lonDensity"],
  ["lanes", "segs"],
] as const;
const SINGLE_COUNTS = ["orbitN", "ghostN"] as const;
const SIZED = ["rBase", "rDepth", "rActive", "rDot", "ghostR", "partR", "partRDepth"] as const;

export interface ActivityConfig {
  mode: ActivityMode;
  speed: number;
  options: ModeOptions;
}

function scaleCounts(options: ModeOptions, factor: number): void {
  const changed = new Set<string>();
  const m = Math.sqrt(factor);
  const pair = COUNT_PAIRS.find(([a, b]) => a in options && b in options);
  for (const name of pair ?? []) {
    options[name] = Math.max(2, Math.round(options[name] * m));
    changed.add(name);
  }
  for (const name of SINGLE_COUNTS)
    if (name in options && !changed.has(name)) options[name] = Math.max(1, Math.round(options[name] * factor));
  if ("iconD" in options) options.iconD = Math.max(0.02, options.iconD * factor);
}

function configure(state: ActivityState, size: ActivitySize): ActivityConfig {
  const mode = STATES[state].mode;
  const tuning = TUNINGS[mode][size];
  const options = { ...PRESETS[mode] };
  if (tuning.count !== 1) scaleCounts(options, tuning.count);
  if (tuning.size !== 1) for (const name of SIZED) if (name in options) options[name] *= tuning.size;
  Object.assign(options, tuning.extra);
  return { mode, speed: tuning.speed, options };
}

const configs = new Map<string, ActivityConfig>();

export function activityConfig(state: ActivityState, size: ActivitySize): ActivityConfig {
  const key = `${state}@${size}`;
  let config = configs.get(key);
  if (!config) configs.set(key, (config = configure(state, size)));
  return config;
}
