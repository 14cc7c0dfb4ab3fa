// The filing check: every filed node tested again against the slot rules of
// its machine's model; those the user placed, taught or verified come last.
// Unfiling keeps each node as it was in Versions, takes it out of its slot,
// and recomputes each touched machine's coverage once.
import { bridgeDb, inSpace } from "../foundation/data";
import { errorText } from "../foundation/native";
import { invalidateCoverageCache, nodeFitsSlot, recomputeCoverage, setNodeSlot, slotDomainClass, slotPath, type SpineSlot } from "../knowledge/spine";
import { organisationSlots, type MachineSlot } from "../knowledge/spine/spineSlots";
import { objectOf } from "../knowledge/text";
import { snapshotRecord } from "../versions";
import type { Progress } from "./runRetrievalCheck";

export interface MisfiledNode {
  nodeId: string;
  title: string;
  nodeType: string;
  /** The slot's path, else its title. */
  area: string;
  reason: string;
  /** Placed, taught or verified by the user. */
  byUser: boolean;
}

export async function checkFilings(space: string): Promise<MisfiledNode[]> {
  const slots = await organisationSlots(space);
  const byMachine = new Map<string, Map<string, SpineSlot>>();
  const slotById = new Map<string, MachineSlot>();
  for (const s of slots) {
    slotById.set(s.id, s);
    const tree = byMachine.get(s.equipmentKey) ?? new Map<string, SpineSlot>();
    tree.set(s.id, s);
    byMachine.set(s.equipmentKey, tree);
  }
  const nodes = await bridgeDb
    .selectFrom("kb_nodes")
    .select(["id", "title", "node_type", "spine_slot_id", "metadata", "verified_by_user", "taught_version", "last_taught_at"])
    .where((eb) => inSpace(eb, "org_id", space))
    .where("spine_slot_id", "is not", null)
    .where("merged_into", "is", null)
    .orderBy("title")
    .orderBy("id")
    .execute();
  const misfiled: MisfiledNode[] = [];
  for (const n of nodes) {
    const slot = slotById.get(n.spine_slot_id ?? "");
    if (!slot) continue;
    const tree = byMachine.get(slot.equipmentKey) ?? new Map<string, SpineSlot>();
    const fit = nodeFitsSlot(n.node_type ?? "", slotDomainClass(slot, tree));
    if (fit.fits) continue;
    const byUser = objectOf(n.metadata).placed_by_user === true || Boolean(n.verified_by_user) || (n.taught_version ?? 0) > 0 || Boolean(n.last_taught_at);
    misfiled.push({ nodeId: n.id, title: n.title ?? "", nodeType: n.node_type ?? "", area: slotPath(slot, tree) || slot.title, reason: fit.reason, byUser });
  }
  return [...misfiled.filter((m) => !m.byUser), ...misfiled.filter((m) => m.byUser)];
}

export interface UnfiledNodes {
  unfiled: number;
  failures: string[];
}

export async function unfileNodes(space: string, nodeIds: readonly string[], progress: Progress = () => {}): Promise<UnfiledNodes> {
  const touched = new Set<string>();
  const failures: string[] = [];
  let unfiled = 0;
  for (const [i, id] of nodeIds.entries()) {
    progress(`Unfiling ${i + 1} of ${nodeIds.length}`);
    try {
      await snapshotRecord(space, "kb_nodes", id, "user");
      for (const key of await setNodeSlot({ orgId: space, nodeId: id, slotId: null, by: "user", recompute: false })) touched.add(key);
      unfiled++;
    } catch (e) {
      failures.push(errorText(e));
    }
  }
  for (const key of touched) await recomputeCoverage(space, key);
  if (touched.size > 0) invalidateCoverageCache();
  return { unfiled, failures };
}

export const nodesUnfiledText = (n: number): string =>
  `Unfiled ${n} ${n === 1 ? "node" : "nodes"}. Each one as it was is in Versions; you can file them again from the machine model.`;
