// The user's mark that a slot's documentation is checked, and taking it back.
import { applySpineOps, type SpineChangeResult } from "./applySpineOps";

export interface SlotVerification {
  orgId: string;
  equipmentKey: string;
  slotId: string;
  verified: boolean;
}

export function setSlotVerified(v: SlotVerification): Promise<SpineChangeResult> {
  return applySpineOps({
    orgId: v.orgId,
    equipmentKey: v.equipmentKey,
    ops: [{ type: "update_coverage", slotId: v.slotId, coverage: v.verified ? "verified" : "documented" }],
    source: "user",
  });
}
