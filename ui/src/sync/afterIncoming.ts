// The upkeep after records came in from a sync or a bundle: the space's
// workspace notes are indexed again and its index areas normalised, and the
// workspace counts as changed.
import { indexSpaceNotes } from "../foundation/shell/start/enterSpace";
import { countWorkspaceChange } from "../foundation/workspace";
import { normalizeIndexAreas } from "../knowledge/index/normalizeIndexAreas";

export async function afterIncoming(space: string): Promise<void> {
  countWorkspaceChange();
  const results = await Promise.allSettled([indexSpaceNotes(space), normalizeIndexAreas(space)]);
  const failed = results.find((r): r is PromiseRejectedResult => r.status === "rejected");
  if (failed) console.warn("[sync] index area upkeep after a pull failed", failed.reason);
}
