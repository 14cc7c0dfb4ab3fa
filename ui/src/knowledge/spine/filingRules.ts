// Which slots a node may be filed under: a slot's class comes from the words
// of its title (or its domain's), and hardware never goes under a process or
// physics topic, nor document bookkeeping under any part of the machine.
import type { SpineSlot } from "./spineOps";

export type SlotClass = "hardware" | "process" | "physics" | "software" | "other";

const words = (pattern: string) => new RegExp(`\\b(?:${pattern})\\b`, "i");

const HARDWARE_PARTS = words(
  "column|stages?|hardware|end station|modules?|coaters?|pumps?|valves?|gauges?|sensors?|detectors?|lasers?|robots?|loaders?|chucks?|generators?|supplies|supply|showerheads?|lens|lenses|magnets?|interlocks?|controllers?",
);
const HARDWARE_AREAS = words("beam|beamline|optics?|mechanic\\w*|motion|handling|vacuum|environment|gas|electronics?|controls?|power|chambers?|utilities");
const PROCESS = words("process|processes|materials?|defects?|contamination|particles?|resists?|substrates?");
const PHYSICS = words("physics|principles?|theory");
const SOFTWARE = words("software|data prep\\w*|recipes?|algorithms?");

/** The class a title's own words give, or null. */
export function titleClass(title: string): Exclude<SlotClass, "other"> | null {
  if (HARDWARE_PARTS.test(title) || HARDWARE_AREAS.test(title)) return "hardware";
  if (PROCESS.test(title)) return "process";
  if (PHYSICS.test(title)) return "physics";
  if (SOFTWARE.test(title)) return "software";
  return null;
}

const MAX_ROOT_STEPS = 10;

/** The domain a slot lies under (itself for a domain), following at most 10 parents. */
export function rootOf(slot: SpineSlot, slots: ReadonlyMap<string, SpineSlot>): SpineSlot {
  let at = slot;
  for (let step = 0; step < MAX_ROOT_STEPS && at.parentId; step++) {
    const parent = slots.get(at.parentId);
    if (!parent) break;
    at = parent;
  }
  return at;
}

export function slotDomainClass(slot: SpineSlot, slots: ReadonlyMap<string, SpineSlot>): SlotClass {
  const own = titleClass(slot.title);
  const root = rootOf(slot, slots);
  const rootClass = root.id === slot.id ? own : titleClass(root.title);
  if (own === "hardware" && !HARDWARE_PARTS.test(slot.title) && (rootClass === "physics" || rootClass === "process")) return rootClass;
  return own ?? rootClass ?? "other";
}

const BOOKKEEPING = new Set(["document_metadata", "section", "subsection", "chapter"]);
export const HARDWARE_TYPES = new Set(["component", "part", "assembly", "subsystem", "component_description", "schematic", "cable_routing", "layout", "signal"]);

export const isBookkeeping = (nodeType: string): boolean => BOOKKEEPING.has(nodeType);

export type Fit = { fits: true } | { fits: false; reason: string };

export function nodeFitsSlot(nodeType: string, slotClass: SlotClass): Fit {
  if (BOOKKEEPING.has(nodeType)) return { fits: false, reason: "document bookkeeping belongs to its document, not to a part of the machine" };
  if (HARDWARE_TYPES.has(nodeType)) {
    const type = nodeType.replace(/_/g, " ");
    if (slotClass === "process") return { fits: false, reason: `a hardware ${type} is not a process or defect topic` };
    if (slotClass === "physics") return { fits: false, reason: `a hardware ${type} is not a physics topic` };
  }
  return { fits: true };
}
