// What the rest of the window calls when the ground under the cache moves.
import { refreshGraph } from "../graphRefresh";
import { queryClient } from "./queryClient";
import { READING_FAMILIES } from "./queryKeys";

/** A change of space or user: nothing of the cache survives. */
export function clearQueryCache(): void {
  queryClient.clear();
}

/**
 * Records changed underneath: a "sync-status" that says so, a leave, a removal
 * of a space's data, a "space-left" for the current user.
 */
export function invalidateEverything(): Promise<void> {
  return queryClient.invalidateQueries();
}

/** A document reading settled. */
export async function invalidateAfterReading(): Promise<void> {
  await Promise.all(READING_FAMILIES.map((family) => queryClient.invalidateQueries({ queryKey: [family] })));
  refreshGraph();
}
