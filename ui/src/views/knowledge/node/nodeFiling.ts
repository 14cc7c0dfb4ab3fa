// Where a node is filed in its machine's model: the machine (its document's,
// else the space's only machine), the node's slot path, and the other slots
// it can move to, by path.
import { useQuery } from "@tanstack/react-query";

import { bridgeDb, type KbNodeRow } from "../../../foundation/data";
import { registeredMachines } from "../../../knowledge/machines";
import { listSpine, slotPath, type SpineSlot } from "../../../knowledge/spine";

export interface SlotChoice {
  id: string;
  path: string;
}

export interface NodeFiling {
  /** The machine the node belongs to. */
  machine: string;
  /** The path of the slot it is filed in; "" when filed under a slot the tree no longer shows; null when unfiled. */
  path: string | null;
  /** Every other slot of the machine, by path. */
  choices: SlotChoice[];
}

/** The machine of the node's document, else the space's only machine; null when neither is known. */
export async function nodeMachine(space: string, node: Pick<KbNodeRow, "document_id">): Promise<string | null> {
  if (node.document_id) {
    const doc = await bridgeDb.selectFrom("kb_documents").select("equipment_key").where("id", "=", node.document_id).executeTakeFirst();
    if (doc?.equipment_key) return doc.equipment_key;
  }
  const machines = (await registeredMachines(space)).filter((m) => m.equipmentKey !== "");
  return machines.length === 1 ? machines[0].equipmentKey : null;
}

export async function loadNodeFiling(space: string, node: Pick<KbNodeRow, "document_id" | "spine_slot_id">): Promise<NodeFiling | null> {
  const machine = await nodeMachine(space, node);
  if (machine === null) return null;
  const slots = await listSpine(space, machine);
  const byId = new Map<string, SpineSlot>(slots.map((s) => [s.id, s]));
  const filedIn = node.spine_slot_id ?? null;
  const current = filedIn === null ? undefined : byId.get(filedIn);
  const choices = slots
    .filter((s) => s.id !== filedIn)
    .map((s) => ({ id: s.id, path: slotPath(s, byId) }))
    .sort((a, b) => a.path.localeCompare(b.path));
  return { machine, path: filedIn === null ? null : current ? slotPath(current, byId) : "", choices };
}

export const nodeFilingKey = (space: string, nodeId: string, slot: string | null, document: string | null) =>
  ["kb-nodes", "filing", space, nodeId, slot, document] as const;

export function useNodeFiling(space: string, node: Pick<KbNodeRow, "id" | "document_id" | "spine_slot_id">) {
  return useQuery({
    queryKey: nodeFilingKey(space, node.id, node.spine_slot_id ?? null, node.document_id ?? null),
    queryFn: () => loadNodeFiling(space, node),
    enabled: space !== "",
  });
}
