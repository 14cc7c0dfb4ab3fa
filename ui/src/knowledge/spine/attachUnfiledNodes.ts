// Filing a machine's waiting nodes by rule, then raising its coverage.
import { classifyNodeToSlot } from "./classifyNodeToSlot";
import { fileNodeIfUnfiled, filingCandidates } from "./filingCandidates";
import { nodeFitsSlot, slotDomainClass } from "./filingRules";
import { recomputeCoverage } from "./recomputeCoverage";
import { listSpine } from "./spineSlots";
import type { SpineSlot } from "./spineOps";

export interface AttachResult {
  attached: number;
  unfiled: number;
}

export async function attachUnfiledNodes(orgId: string, equipmentKey: string): Promise<AttachResult> {
  const slots = await listSpine(orgId, equipmentKey);
  if (slots.length === 0) return { attached: 0, unfiled: 0 };
  const byId = new Map<string, SpineSlot>(slots.map((s) => [s.id, s]));
  const out: AttachResult = { attached: 0, unfiled: 0 };
  for (const node of await filingCandidates(orgId, equipmentKey)) {
    const slot = classifyNodeToSlot(node, slots);
    if (!slot || !nodeFitsSlot(node.node_type, slotDomainClass(slot, byId)).fits) {
      out.unfiled++;
      continue;
    }
    if (await fileNodeIfUnfiled(node.id, slot.id)) out.attached++;
  }
  await recomputeCoverage(orgId, equipmentKey);
  return out;
}
