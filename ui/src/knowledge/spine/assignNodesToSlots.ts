// Filing nodes where a model placed them, within the machine's own tree and
// the organisation's own nodes, and only where the filing rules let them go.
import { bridgeDb, inSpace } from "../../foundation/data";
import { chunks } from "../text";
import { fileNodeIfUnfiled } from "./filingCandidates";
import { nodeFitsSlot, slotDomainClass } from "./filingRules";
import { recomputeCoverage } from "./recomputeCoverage";
import { listSpine } from "./spineSlots";
import type { SpineSlot } from "./spineOps";

export interface SlotAssignment {
  nodeId: string;
  slotId: string;
}

async function organisationNodes(orgId: string, ids: readonly string[]) {
  const found = new Map<string, { title: string; node_type: string; filed: boolean; merged: boolean }>();
  for (const part of chunks([...new Set(ids)], 400)) {
    const rows = await bridgeDb
      .selectFrom("kb_nodes")
      .select(["id", "title", "node_type", "spine_slot_id", "merged_into"])
      .where("id", "in", part)
      .where((eb) => inSpace(eb, "org_id", orgId))
      .execute();
    for (const r of rows) found.set(r.id, { title: r.title ?? "", node_type: r.node_type ?? "", filed: r.spine_slot_id !== null, merged: r.merged_into !== null });
  }
  return found;
}

/** The count filed. A slot of another machine counts as missing, and so does a node of another organisation. */
export async function assignNodesToSlots(orgId: string, equipmentKey: string, assignments: readonly SlotAssignment[]): Promise<number> {
  const slots = new Map<string, SpineSlot>((await listSpine(orgId, equipmentKey)).map((s) => [s.id, s]));
  const firsts = new Map<string, string>();
  for (const a of assignments) if (!firsts.has(a.nodeId)) firsts.set(a.nodeId, a.slotId);
  const nodes = await organisationNodes(orgId, [...firsts.keys()]);
  let filed = 0;
  for (const [nodeId, slotId] of firsts) {
    const slot = slots.get(slotId);
    const node = nodes.get(nodeId);
    if (!slot || !node || node.filed || node.merged) continue;
    const fit = nodeFitsSlot(node.node_type, slotDomainClass(slot, slots));
    if (!fit.fits) {
      console.warn(`[spine] not filed "${node.title}" under "${slot.title}": ${fit.reason}`);
      continue;
    }
    if (await fileNodeIfUnfiled(nodeId, slotId)) filed++;
  }
  await recomputeCoverage(orgId, equipmentKey);
  return filed;
}
