// The nodes waiting to be filed into a machine's tree: the organisation's
// unfiled nodes of that machine's documents (and, while the organisation has
// only one machine, those of no document), oldest first.
import { sql } from "kysely";

import { bridgeDb, changeStamp, inSpace, rawQuery } from "../../foundation/data";
import { isBookkeeping } from "./filingRules";

export interface CandidateNode {
  id: string;
  title: string;
  content: string;
  node_type: string;
}

async function machineCount(orgId: string): Promise<number> {
  const row = await bridgeDb
    .selectFrom("equipment_registry")
    .select(sql<number>`count(*)`.as("n"))
    .where("org_id", "=", orgId)
    .executeTakeFirst();
  return Number(row?.n ?? 0);
}

export async function filingCandidates(orgId: string, equipmentKey: string, options: { withoutBookkeeping?: boolean } = {}): Promise<CandidateNode[]> {
  const loose = (await machineCount(orgId)) <= 1;
  const rows = await bridgeDb
    .selectFrom("kb_nodes as n")
    .leftJoin("kb_documents as d", "d.id", "n.document_id")
    .select(["n.id", "n.title", "n.content", "n.node_type"])
    .where((eb) => inSpace(eb, "n.org_id", orgId))
    .where("n.spine_slot_id", "is", null)
    .where("n.merged_into", "is", null)
    .where("n.node_type", "<>", "figure")
    .where((eb) => (loose ? eb.or([eb("d.equipment_key", "=", equipmentKey), eb("n.document_id", "is", null)]) : eb("d.equipment_key", "=", equipmentKey)))
    .orderBy(sql`julianday(n.created_at)`)
    .orderBy("n.created_at")
    .orderBy("n.id")
    .execute();
  return rows
    .map((r) => ({ id: r.id, title: r.title ?? "", content: r.content ?? "", node_type: r.node_type ?? "" }))
    .filter((r) => !options.withoutBookkeeping || !isBookkeeping(r.node_type));
}

/** Files the node unless it was filed or merged meanwhile; answers whether this call filed it. */
export async function fileNodeIfUnfiled(nodeId: string, slotId: string): Promise<boolean> {
  const compiled = bridgeDb
    .updateTable("kb_nodes")
    .set({ spine_slot_id: slotId, ...changeStamp() })
    .where("id", "=", nodeId)
    .where("spine_slot_id", "is", null)
    .where("merged_into", "is", null)
    .returning("id")
    .compile();
  return (await rawQuery(compiled.sql, compiled.parameters)).length > 0;
}

