// A machine renamed by the user or the assistant: its old name stays as an
// alias so that documents and people who use it still find the machine.
import { bridgeDb, newId, nowIso } from "../../foundation/data";
import { versionsSnapshotRecord } from "../../foundation/native";
import { registeredMachines, withAlias } from "../machines/registry";
import { collapse } from "../text";
import { loadRoot } from "./indexRows";
import { ROOT_KEY } from "./budgets";

export interface MachineRename {
  orgId: string;
  equipmentKey: string;
  name: string;
  reason?: string | null;
}

export async function renameMachine(r: MachineRename): Promise<{ from: string; to: string }> {
  const name = collapse(r.name);
  if (name === "") throw new Error("The new name is empty.");
  const machines = await registeredMachines(r.orgId);
  if (machines.some((m) => m.equipmentKey !== r.equipmentKey && m.displayName.trim().toLowerCase() === name.toLowerCase()))
    throw new Error(`Another machine is already called "${name}". If they are the same machine, merge them instead.`);

  const now = nowIso();
  const machine = machines.find((m) => m.equipmentKey === r.equipmentKey);
  let from: string;
  if (!machine) {
    const root = await loadRoot(r.orgId, r.equipmentKey);
    if (!root) throw new Error(`No machine "${r.equipmentKey}".`);
    from = root.display_name;
    await bridgeDb
      .insertInto("equipment_registry")
      .values({ id: newId(), org_id: r.orgId, equipment_key: r.equipmentKey, display_name: name, aliases: withAlias([], from !== name ? from.trim() : ""), created_at: now, updated_at: now })
      .execute();
  } else {
    from = machine.displayName;
    if (from !== name) {
      try {
        await versionsSnapshotRecord(r.orgId, "equipment_registry", machine.id, r.reason || "user");
      } catch (e) {
        console.warn("[systemIndex] the machine's version before the rename could not be kept", e);
      }
      await bridgeDb
        .updateTable("equipment_registry")
        .set({ display_name: name, aliases: withAlias(machine.aliases, from.trim()), updated_at: now })
        .where("id", "=", machine.id)
        .execute();
    }
  }
  await bridgeDb
    .updateTable("knowledge_indexes")
    .set((eb) => ({ display_name: name, title: name, version: eb("version", "+", 1), updated_at: now }))
    .where("org_id", "=", r.orgId)
    .where("equipment_key", "=", r.equipmentKey)
    .where("index_key", "=", ROOT_KEY)
    .execute();
  return { from, to: name };
}
