// Knowledge nodes: the list of the space, one node, an edit, a delete.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { sql } from "kysely";

import { useSpaceStore } from "../../stores/spaceStore";
import { queryKeys } from "../cache/queryKeys";
import { inSpace } from "../conventions/space";
import { changeStamp } from "../conventions/stamps";
import { refreshGraph } from "../graphRefresh";
import { runStatementBatch } from "../sql/batch";
import { bridgeDb, statementOf } from "../sql/bridgeDb";
import type { KbNodeChanges, KbNodeRow } from "./rows";

export interface KbNodeFilters {
  status?: string;
  document_id?: string;
}

/**
 * Newest first by the instant, not the text: a column holds both timestamp
 * forms, and as text "2026-01-31 09:00:00" sorts before "2026-01-31T08:00:00Z".
 */
export function listKbNodes(space: string, filters: KbNodeFilters = {}): Promise<KbNodeRow[]> {
  let query = bridgeDb
    .selectFrom("kb_nodes")
    .selectAll()
    .where((eb) => inSpace(eb, "org_id", space));
  if (filters.status) query = query.where("status", "=", filters.status);
  if (filters.document_id) query = query.where("document_id", "=", filters.document_id);
  return query.orderBy(sql`julianday(created_at)`, "desc").orderBy("created_at", "desc").execute();
}

export function useKbNodes(filters: KbNodeFilters = {}) {
  const space = useSpaceStore((s) => s.orgId);
  return useQuery({ queryKey: [...queryKeys.kbNodes.list(filters), space], queryFn: () => listKbNodes(space, filters) });
}

export async function readKbNode(id: string): Promise<KbNodeRow | null> {
  return (await bridgeDb.selectFrom("kb_nodes").selectAll().where("id", "=", id).limit(1).executeTakeFirst()) ?? null;
}

export function useKbNode(id: string | null | undefined) {
  return useQuery({
    queryKey: queryKeys.kbNodes.detail(id ?? ""),
    queryFn: () => readKbNode(id ?? ""),
    enabled: Boolean(id),
  });
}

export function useEditKbNode() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async ({ id, changes }: { id: string; changes: KbNodeChanges }) => {
      await bridgeDb
        .updateTable("kb_nodes")
        .set({ ...changes, ...changeStamp() })
        .where("id", "=", id)
        .execute();
      return id;
    },
    onSuccess: async (id) => {
      await Promise.all([
        client.invalidateQueries({ queryKey: queryKeys.kbNodes.all }),
        client.invalidateQueries({ queryKey: queryKeys.kbNodes.detail(id) }),
      ]);
      refreshGraph();
    },
  });
}

/** The links touching the node, then the node: one transaction, so a failure leaves both. */
export function deleteKbNodeStatements(id: string) {
  return [
    statementOf(
      bridgeDb.deleteFrom("kb_links").where((eb) => eb.or([eb("source_node_id", "=", id), eb("target_node_id", "=", id)])),
    ),
    statementOf(bridgeDb.deleteFrom("kb_nodes").where("id", "=", id)),
  ];
}

export function useDeleteKbNode() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (id: string) => runStatementBatch(deleteKbNodeStatements(id)),
    onSuccess: async () => {
      await client.invalidateQueries({ queryKey: queryKeys.kbNodes.all });
      refreshGraph();
    },
  });
}
