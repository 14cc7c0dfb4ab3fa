// Filing a machine's waiting nodes by asking the model, in batches; what the
// finished batches answered is kept when a later batch fails.
import { callNodeFiling } from "../reading/calls";
import { cut, textOf } from "../text";
import { assignNodesToSlots, type SlotAssignment } from "./assignNodesToSlots";
import { filingCandidates } from "./filingCandidates";
import { slotPath } from "./slotPaths";
import { listSpine } from "./spineSlots";
import type { SpineSlot } from "./spineOps";

export const FILING_BATCH = 60;
export const FILING_MAX_BATCHES = 8;

export interface ModelFiling {
  orgId: string;
  equipmentKey: string;
  documentId?: string;
  onCost?: (amount: number) => void;
}

export interface ModelFilingResult {
  filed: number;
  remaining: number;
  calls: number;
}

export async function fileNodesByModel(input: ModelFiling): Promise<ModelFilingResult> {
  const slots = await listSpine(input.orgId, input.equipmentKey);
  if (slots.length === 0) return { filed: 0, remaining: 0, calls: 0 };
  const byId = new Map<string, SpineSlot>(slots.map((s) => [s.id, s]));
  const candidates = await filingCandidates(input.orgId, input.equipmentKey, { withoutBookkeeping: true });
  const limit = FILING_BATCH * FILING_MAX_BATCHES;
  if (candidates.length > limit) console.warn(`[filing] ${candidates.length} unfiled nodes; filing the first ${limit} this run`);
  const sentSlots = slots.map((s) => ({ id: s.id, path: slotPath(s, byId), kind: s.kind }));

  const collected: SlotAssignment[] = [];
  let calls = 0;
  for (let start = 0; start < Math.min(candidates.length, limit); start += FILING_BATCH) {
    const batch = candidates.slice(start, start + FILING_BATCH);
    const inBatch = new Set(batch.map((n) => n.id));
    calls++;
    try {
      const answer = await callNodeFiling({
        document_id: input.documentId,
        slots: sentSlots,
        nodes: batch.map((n) => ({ id: n.id, title: n.title, type: n.node_type, excerpt: cut(n.content, 200) })),
      });
      input.onCost?.(answer.usage.cost_usd);
      const assignments = Array.isArray(answer.result.assignments) ? answer.result.assignments : [];
      for (const a of assignments as Record<string, unknown>[]) {
        const nodeId = textOf(a?.node_id);
        const slotId = textOf(a?.slot_id);
        if (slotId !== "" && inBatch.has(nodeId)) collected.push({ nodeId, slotId });
      }
    } catch (e) {
      console.warn("[filing] batch failed; applying the completed batches", e);
      break;
    }
  }
  const filed = collected.length > 0 ? await assignNodesToSlots(input.orgId, input.equipmentKey, collected) : 0;
  return { filed, remaining: candidates.length - filed, calls };
}
