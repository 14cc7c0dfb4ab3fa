// The coverage map is kept by the data layer for ten minutes; every change of
// a tree or of its filing makes it stale.
import { invalidateCoverageMap } from "../../foundation/data";

export function invalidateCoverageCache(): void {
  invalidateCoverageMap();
}
