// A machine as a person reads it: the name it is registered under, found by
// its key or one of its aliases; without one, its key, unless the key is a
// machine-made id, which says nothing to a person.
import { isMachineMadeId } from "../../foundation/data";
import type { RegisteredMachine } from "./registry";

export const UNNAMED_MACHINE = "Unnamed machine";

export function machineLabel(machines: readonly Pick<RegisteredMachine, "equipmentKey" | "displayName" | "aliases">[], key: string | null | undefined): string {
  const wanted = (key ?? "").trim();
  if (wanted === "") return "";
  const lower = wanted.toLowerCase();
  const machine =
    machines.find((m) => m.equipmentKey.toLowerCase() === lower) ?? machines.find((m) => m.aliases.some((a) => a.toLowerCase() === lower));
  if (machine?.displayName.trim()) return machine.displayName.trim();
  return isMachineMadeId(wanted) ? UNNAMED_MACHINE : wanted;
}
