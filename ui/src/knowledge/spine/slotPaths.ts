// A slot's place in its tree as one line of titles, from its domain down.
import { organisationSlots } from "./spineSlots";
import type { SpineSlot } from "./spineOps";

const MAX_ANCESTORS = 8;

/** "Electronics and Control > High-voltage supplies": at most 8 ancestors above the slot. */
export function slotPath(slot: SpineSlot, slots: ReadonlyMap<string, SpineSlot>): string {
  const titles = [slot.title];
  let at = slot;
  for (let step = 0; step < MAX_ANCESTORS && at.parentId; step++) {
    const parent = slots.get(at.parentId);
    if (!parent) break;
    titles.unshift(parent.title);
    at = parent;
  }
  return titles.join(" > ");
}

/** Every slot's path in the organisation, by slot id. */
export async function getSlotPaths(orgId: string): Promise<Map<string, string>> {
  const slots = await organisationSlots(orgId);
  const byId = new Map<string, SpineSlot>(slots.map((s) => [s.id, s]));
  return new Map(slots.map((s) => [s.id, slotPath(s, byId)]));
}
