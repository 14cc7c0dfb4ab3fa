// The coverage map of a space's machine areas is costly to build and asked
// for by every prompt: one entry is kept for ten minutes.
import { TtlCache } from "./ttlCache";

const coverage = new TtlCache<string, string>(600_000, 1);

export function cachedCoverageMap(space: string, build: () => Promise<string>): Promise<string> {
  return coverage.getOrLoad(space, build);
}

export function invalidateCoverageMap(): void {
  coverage.clear();
}
