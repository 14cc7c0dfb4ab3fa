// The user's edits of the machine model, each ending in one toast: a spine
// operation (its first refusal shown when refused, else coverage recomputed),
// the verified mark of a slot, and a node moved to another slot.
import { toast } from "sonner";

import { errorText } from "../../../foundation/native";
import { applySpineOps, recomputeCoverage, setNodeSlot, setSlotVerified, type SpineChangeResult, type SpineOp } from "../../../knowledge/spine";
import { TREE_TEXTS } from "../shared/texts";

export interface ModelMachine {
  space: string;
  equipmentKey: string;
}

/** Answers whether the change applied. */
async function settle(m: ModelMachine, change: () => Promise<SpineChangeResult>, success: string): Promise<boolean> {
  try {
    const result = await change();
    if (result.rejected > 0) {
      toast.error(result.rejectionReasons[0] || TREE_TEXTS.rejected);
      return false;
    }
    await recomputeCoverage(m.space, m.equipmentKey);
    toast.success(success);
    return true;
  } catch (e) {
    toast.error(TREE_TEXTS.updateFailed(errorText(e)));
    return false;
  }
}

export const applyModelOp = (m: ModelMachine, op: SpineOp, success: string): Promise<boolean> =>
  settle(m, () => applySpineOps({ orgId: m.space, equipmentKey: m.equipmentKey, ops: [op], source: "user" }), success);

export const markSlotVerified = (m: ModelMachine, slotId: string, title: string, verified: boolean): Promise<boolean> =>
  settle(
    m,
    () => setSlotVerified({ orgId: m.space, equipmentKey: m.equipmentKey, slotId, verified }),
    verified ? TREE_TEXTS.markedVerified(title) : TREE_TEXTS.backToDocumented(title),
  );

export async function moveNode(space: string, nodeId: string, slotId: string | null): Promise<boolean> {
  try {
    await setNodeSlot({ orgId: space, nodeId, slotId, by: "user" });
    toast.success(slotId === null ? TREE_TEXTS.nodeUnfiled : TREE_TEXTS.nodeMoved);
    return true;
  } catch (e) {
    toast.error(TREE_TEXTS.moveFailed(errorText(e)));
    return false;
  }
}
