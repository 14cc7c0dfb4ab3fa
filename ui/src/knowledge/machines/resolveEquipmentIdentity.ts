// The machine a read document belongs to: a machine known by that key or
// alias is answered as it is; a new one is registered, marked as a possible
// duplicate when its key differs from another only in separators.
import { bridgeDb, newId, nowIso } from "../../foundation/data";
import { machineComparable, machineKeySlug } from "./machineKeySlug";
import { registeredMachines, type RegisteredMachine } from "./registry";

export interface IdentityProposal {
  orgId: string;
  proposedKey: string;
  displayName: string;
}

export interface ResolvedIdentity {
  equipmentKey: string;
  possibleDuplicateOf: { key: string; displayName: string } | null;
}

function duplicateOf(machines: readonly RegisteredMachine[], key: string | null): ResolvedIdentity["possibleDuplicateOf"] {
  if (!key) return null;
  const m = machines.find((x) => x.equipmentKey === key);
  return { key, displayName: m?.displayName ?? key };
}

const known = (machines: readonly RegisteredMachine[], key: string) =>
  machines.find((m) => m.equipmentKey === key) ?? machines.find((m) => m.aliases.includes(key));

export async function resolveEquipmentIdentity(p: IdentityProposal): Promise<ResolvedIdentity> {
  const key = machineKeySlug(p.proposedKey);
  const machines = await registeredMachines(p.orgId);
  const existing = known(machines, key);
  if (existing) return { equipmentKey: existing.equipmentKey, possibleDuplicateOf: duplicateOf(machines, existing.possibleDuplicateOf) };

  const twin = machines.find((m) => machineComparable(m.equipmentKey) === machineComparable(key));
  const now = nowIso();
  await bridgeDb
    .insertInto("equipment_registry")
    .values({
      id: newId(),
      org_id: p.orgId,
      equipment_key: key,
      display_name: p.displayName.trim() || key,
      aliases: [],
      possible_duplicate_of: twin?.equipmentKey ?? null,
      created_at: now,
      updated_at: now,
    })
    // The same machine registered by a reading running at the same time.
    .onConflict((oc) => oc.columns(["org_id", "equipment_key"]).doNothing())
    .execute();
  return { equipmentKey: key, possibleDuplicateOf: duplicateOf(machines, twin?.equipmentKey ?? null) };
}
