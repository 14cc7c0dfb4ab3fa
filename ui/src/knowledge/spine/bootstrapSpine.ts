// Seeding a machine's anatomy tree from its class: the domains and their
// subsystems as "add" operations, then the class on the machine's registry row.
import { bridgeDb, newId, nowIso } from "../../foundation/data";
import { applySpineOps, type SpineChangeResult } from "./applySpineOps";
import type { SpineOp } from "./spineOps";

export interface BootstrapDomain {
  title: string;
  description?: string;
  subsystems: readonly string[];
  /** Subsystems the user added to the class's; they get origin "user". */
  userAdded?: readonly string[];
}

export interface SpineBootstrap {
  orgId: string;
  equipmentKey: string;
  selection: { classKey: string; domains: readonly BootstrapDomain[] };
}

export function bootstrapOps(domains: readonly BootstrapDomain[]): SpineOp[] {
  const ops: SpineOp[] = [];
  for (const d of domains) {
    const id = newId();
    ops.push({ type: "add", id, parentId: null, title: d.title, kind: "domain", origin: "prior" });
    for (const title of d.subsystems) ops.push({ type: "add", id: newId(), parentId: id, title, kind: "subsystem", origin: "prior" });
    for (const title of d.userAdded ?? []) ops.push({ type: "add", id: newId(), parentId: id, title, kind: "subsystem", origin: "user" });
  }
  return ops;
}

export async function bootstrapSpine(input: SpineBootstrap): Promise<SpineChangeResult> {
  const result = await applySpineOps({
    orgId: input.orgId,
    equipmentKey: input.equipmentKey,
    ops: bootstrapOps(input.selection.domains),
    source: "bootstrap",
  });
  await bridgeDb
    .updateTable("equipment_registry")
    .set({ machine_class: input.selection.classKey, updated_at: nowIso() })
    .where("org_id", "=", input.orgId)
    .where("equipment_key", "=", input.equipmentKey)
    .execute();
  return result;
}
