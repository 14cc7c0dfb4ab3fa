// Which registered machine a case header names. The header stores the
// machine's key, so that case searches match it whatever name was typed.
import { machineComparable, registeredMachines, type RegisteredMachine } from "../../../knowledge/machines";

export type MachineMatch = "exact" | "near" | "unknown" | "none";

export interface ResolvedMachine {
  key: string;
  match: MachineMatch;
  /** What the model is told about the choice; null for an exact match or nothing to choose from. */
  note: string | null;
  /** The registered machine chosen, when one was. */
  machine: RegisteredMachine | null;
}

const NEAR_MATCH_MIN = 4;

const keysOf = (m: RegisteredMachine) => [m.equipmentKey, m.displayName, ...m.aliases].map(machineComparable);

/**
 * The key of the machine `text` names: equal after comparison by letters and
 * digits (key, name or alias), else the one machine whose key contains it
 * (four characters or more); otherwise the text as written.
 */
export async function resolveMachineKey(space: string, text: string): Promise<ResolvedMachine> {
  const written = text.trim();
  const machines = await registeredMachines(space);
  if (machines.length === 0 || written === "") return { key: written, match: "none", note: null, machine: null };
  const wanted = machineComparable(written);
  const exact = wanted === "" ? undefined : machines.find((m) => keysOf(m).includes(wanted));
  if (exact) return { key: exact.equipmentKey, match: "exact", note: null, machine: exact };
  if (wanted.length >= NEAR_MATCH_MIN) {
    const near = machines.filter((m) => keysOf(m).some((k) => k.includes(wanted)));
    if (near.length === 1) {
      const m = near[0]!;
      return { key: m.equipmentKey, match: "near", note: `"${written}" was taken to mean ${m.equipmentKey} (${m.displayName})`, machine: m };
    }
  }
  const registered = machines.map((m) => `${m.equipmentKey} (${m.displayName})`).join("; ");
  return {
    key: written,
    match: "unknown",
    note: `"${written}" is not a registered machine, so it is kept as written; similar_cases matches machines by key. Registered: ${registered}.`,
    machine: null,
  };
}

/** The key of the space's only registered machine, or null. */
export async function onlyMachineKey(space: string): Promise<string | null> {
  const machines = await registeredMachines(space);
  return machines.length === 1 ? machines[0]!.equipmentKey : null;
}
