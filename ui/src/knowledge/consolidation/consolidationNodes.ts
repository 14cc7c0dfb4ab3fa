// The nodes consolidation works on, read as the veto and the digests need
// them, and only those of the organisation being consolidated.
import { sql } from "kysely";

import { bridgeDb, inSpace } from "../../foundation/data";
import { chunks } from "../text";
import type { ConsolidationNode } from "./nodeDigest";

export const MAX_WORK_LIST = 100;

type Row = {
  id: string;
  title: string | null;
  node_type: string | null;
  content: string | null;
  metadata: Record<string, unknown> | null;
  verified_by_user: boolean | null;
  spine_slot_id: string | null;
};

const nodeOf = (r: Row): ConsolidationNode => ({
  id: r.id,
  title: r.title ?? "",
  node_type: r.node_type ?? "",
  content: r.content ?? "",
  metadata: r.metadata ?? {},
  verified: !!r.verified_by_user,
  spine_slot_id: r.spine_slot_id ?? null,
});

const COLUMNS = ["n.id", "n.title", "n.node_type", "n.content", "n.metadata", "n.verified_by_user", "n.spine_slot_id"] as const;

/** The machine's nodes not yet consolidated, not merged and not sections, oldest first, at most 100. */
export async function workList(orgId: string, equipmentKey: string): Promise<ConsolidationNode[]> {
  const rows = await bridgeDb
    .selectFrom("kb_nodes as n")
    .innerJoin("kb_documents as d", "d.id", "n.document_id")
    .select([...COLUMNS])
    .where((eb) => inSpace(eb, "n.org_id", orgId))
    .where("d.equipment_key", "=", equipmentKey)
    .where("n.consolidated_at", "is", null)
    .where("n.merged_into", "is", null)
    .where("n.node_type", "<>", "section")
    .orderBy(sql`julianday(n.created_at)`)
    .orderBy("n.created_at")
    .orderBy("n.id")
    .limit(MAX_WORK_LIST)
    .execute();
  return rows.map(nodeOf);
}

/** The organisation's unmerged nodes among `ids`, by id; ids of other organisations are left out. */
export async function loadNodes(orgId: string, ids: readonly string[]): Promise<Map<string, ConsolidationNode>> {
  const out = new Map<string, ConsolidationNode>();
  for (const part of chunks([...new Set(ids)], 400)) {
    const rows = await bridgeDb
      .selectFrom("kb_nodes as n")
      .select([...COLUMNS])
      .where("n.id", "in", part)
      .where((eb) => inSpace(eb, "n.org_id", orgId))
      .where("n.merged_into", "is", null)
      .execute();
    for (const r of rows) out.set(r.id, nodeOf(r));
  }
  return out;
}

/** Titles compared as lower-case letters and digits only. */
export const titleKey = (title: string): string => title.toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");

export interface TitledNode {
  id: string;
  title: string;
  aliases: unknown[];
}

/** The organisation's unmerged nodes with their titles and aliases, oldest first. */
export async function organisationTitles(orgId: string): Promise<TitledNode[]> {
  const rows = await bridgeDb
    .selectFrom("kb_nodes as n")
    .select(["n.id", "n.title", "n.aliases"])
    .where((eb) => inSpace(eb, "n.org_id", orgId))
    .where("n.merged_into", "is", null)
    .orderBy(sql`julianday(n.created_at)`)
    .orderBy("n.created_at")
    .orderBy("n.id")
    .execute();
  return rows.map((r) => ({ id: r.id, title: r.title ?? "", aliases: Array.isArray(r.aliases) ? r.aliases : [] }));
}

export async function stampConsolidated(ids: readonly string[], at: string): Promise<void> {
  for (const part of chunks([...ids], 400)) await bridgeDb.updateTable("kb_nodes").set({ consolidated_at: at }).where("id", "in", part).execute();
}
