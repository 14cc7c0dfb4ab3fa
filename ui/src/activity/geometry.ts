// The pieces every mode shares: a repeatable hash, points spread on a sphere,
// the rings of a sphere, and the turned view that puts a 3-D point on the square.
export interface Dot {
  x: number;
  y: number;
  /** Depth; larger is nearer. */
  z: number;
  r: number;
  /** Lightness of the ink on a light background, 0 to 1. */
  white: number;
  /** Opacity, 1 when absent. */
  a?: number;
}

export type Vec = [number, number, number];

export const hash = (k: number, s: number) => {
  const v = Math.sin(12.9898 * k + 78.233 * s) * 43758.5453;
  return v - Math.floor(v);
};

export function spherePoint(i: number, n: number): Vec {
  const y = 1 - (2 * (i + 0.5)) / n;
  const rho = Math.sqrt(1 - y * y);
  const phi = i * Math.PI * (3 - Math.sqrt(5));
  return [rho * Math.cos(phi), y, rho * Math.sin(phi)];
}

export const wrap = (d: number) => Math.atan2(Math.sin(d), Math.cos(d));

export const radiusScale = (size: number, rsPow = 0.6) => Math.pow(size / 300, rsPow);

export interface Projected {
  x: number;
  y: number;
  depth: number;
}

/** The view of a yaw and a pitch about the middle of the square, at a scale. */
export function viewOf(yaw: number, pitch: number, size: number, scale: number) {
  const cy = Math.cos(yaw), sy = Math.sin(yaw), cp = Math.cos(pitch), sp = Math.sin(pitch);
  const centre = size / 2;
  return ([x, y, z]: Vec): Projected => {
    const h = x * cy + z * sy;
    const f = z * cy - x * sy;
    const g = y * cp - f * sp;
    return { x: centre + h * scale, y: centre - g * scale, depth: y * sp + f * cp };
  };
}

export interface RingPoint {
  point: Vec;
  latitude: number;
  longitude: number;
  ring: number;
}

/** The rings of a unit sphere, both poles included. */
export function sphereRings(count: number, lonDensity: number): RingPoint[] {
  const points: RingPoint[] = [];
  for (let b = 0; b <= count; b++) {
    const latitude = -Math.PI / 2 + (Math.PI * b) / count;
    const n = Math.max(1, Math.round(Math.abs(Math.cos(latitude)) * lonDensity));
    for (let j = 0; j < n; j++) {
      const longitude = (2 * Math.PI * j) / n;
      const c = Math.cos(latitude);
      points.push({ point: [c * Math.cos(longitude), Math.sin(latitude), c * Math.sin(longitude)], latitude, longitude, ring: b });
    }
  }
  return points;
}

export const cross = ([a1, a2, a3]: Vec, [b1, b2, b3]: Vec): Vec => [a2 * b3 - a3 * b2, a3 * b1 - a1 * b3, a1 * b2 - a2 * b1];
export const length = ([x, y, z]: Vec) => Math.hypot(x, y, z);
