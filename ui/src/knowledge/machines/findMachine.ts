// Which registered machine a tool means: the text it was given, else the
// conversation's machine, else the space's only machine. The refusals list
// the machines so that the model can retry with a key that exists.
import { machineComparable } from "./machineKeySlug";
import { registeredMachines, type RegisteredMachine } from "./registry";

export interface FoundMachine {
  equipmentKey: string;
  displayName: string;
}

const listed = (machines: readonly RegisteredMachine[]): string =>
  machines.length === 0 ? "none" : machines.map((m) => `${m.equipmentKey} (${m.displayName})`).join("; ");

function matches(m: RegisteredMachine, text: string): boolean {
  if (m.equipmentKey === text || m.aliases.includes(text)) return true;
  const t = machineComparable(text);
  if (t === "") return false;
  return [m.equipmentKey, m.displayName, ...m.aliases].some((name) => machineComparable(name) === t);
}

const found = (m: RegisteredMachine): FoundMachine => ({ equipmentKey: m.equipmentKey, displayName: m.displayName });

/** Rejects with the refusal the tool answers. */
export async function findMachine(orgId: string, given?: string | null, contextKey?: string | null, argument = "equipment_key"): Promise<FoundMachine> {
  const machines = await registeredMachines(orgId);
  const text = given?.trim() ?? "";
  if (text !== "") {
    const hit = machines.find((m) => matches(m, text));
    if (hit) return found(hit);
    throw new Error(`No machine matches "${text}". Registered machines: ${listed(machines)}. Retry with one of these equipment_key values.`);
  }
  const context = contextKey ? machines.find((m) => matches(m, contextKey)) : undefined;
  if (context) return found(context);
  if (machines.length === 1) return found(machines[0]!);
  throw new Error(`This org has ${machines.length} machines; pass ${argument}. Registered: ${listed(machines)}.`);
}
