// The index's part in the start-up: the area upkeep of every machine once,
// after the readings left running are settled, and a pending focus request
// forgotten with its space.
import { readingStart, spaceResets } from "../../foundation/shell/start/startHooks";
import { forgetPendingIndexFocus } from "./indexFocus";
import { normalizeIndexAreas } from "./normalizeIndexAreas";

let registered = false;

export async function indexUpkeepAtStart(): Promise<void> {
  await normalizeIndexAreas();
}

export function registerIndexUpkeep(): void {
  if (registered) return;
  registered = true;
  readingStart.add(indexUpkeepAtStart);
  spaceResets.add(forgetPendingIndexFocus);
}
