// Dotted version numbers compared part by part as whole numbers ("0.1.116"
// is newer than "0.1.99"); a missing part counts as 0, and anything after a
// "-" or "+" is left out.
export const SHARED_MACHINES_VERSION = "0.1.116";

function parts(version: string): number[] | null {
  const core = version.trim().replace(/^v/i, "").split(/[-+]/, 1)[0] ?? "";
  if (!/^\d+(\.\d+)*$/.test(core)) return null;
  return core.split(".").map(Number);
}

/** Negative when a is older than b, 0 when equal, positive when newer; null when either does not read. */
export function compareVersions(a: string, b: string): number | null {
  const x = parts(a);
  const y = parts(b);
  if (!x || !y) return null;
  for (let i = 0; i < Math.max(x.length, y.length); i++) {
    const d = (x[i] ?? 0) - (y[i] ?? 0);
    if (d !== 0) return d;
  }
  return 0;
}

/** A version that reads and is below `minimum`. */
export const isOlderThan = (version: string | null | undefined, minimum: string): boolean =>
  typeof version === "string" && (compareVersions(version, minimum) ?? 0) < 0;
