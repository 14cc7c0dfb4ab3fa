// What the machine model tree reads: the space's first machine, its anatomy
// tree and the space's knowledge that is not archived, by title.
import { bridgeDb, inSpace } from "../../../foundation/data";
import { registeredMachines, type RegisteredMachine } from "../../../knowledge/machines";
import { listSpine, type SpineSlot } from "../../../knowledge/spine";
import type { ModelNode } from "./machineTree";

export interface MachineModel {
  machine: RegisteredMachine | null;
  slots: SpineSlot[];
  nodes: ModelNode[];
}

export async function readModelNodes(space: string): Promise<ModelNode[]> {
  const rows = await bridgeDb
    .selectFrom("kb_nodes")
    .select(["id", "title", "node_type", "spine_slot_id", "verified_by_user", "confidence"])
    .where((eb) => inSpace(eb, "org_id", space))
    .where("status", "!=", "archived")
    .orderBy("title")
    .orderBy("id")
    .execute();
  return rows.map((r) => ({
    id: r.id,
    title: r.title ?? "",
    nodeType: r.node_type ?? "",
    slotId: r.spine_slot_id ?? null,
    verified: r.verified_by_user === true,
    confidence: r.confidence ?? null,
  }));
}

export async function readMachineModel(space: string): Promise<MachineModel> {
  const machine = (await registeredMachines(space))[0] ?? null;
  if (!machine) return { machine: null, slots: [], nodes: [] };
  const [slots, nodes] = await Promise.all([listSpine(space, machine.equipmentKey), readModelNodes(space)]);
  return { machine, slots, nodes };
}
