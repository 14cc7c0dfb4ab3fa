// The space's ontology as a tree, and its edits.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { Insertable } from "kysely";

import { useSpaceStore } from "../../stores/spaceStore";
import { queryKeys } from "../cache/queryKeys";
import { newId } from "../conventions/ids";
import { inSpace } from "../conventions/space";
import { nowIso } from "../conventions/time";
import type { Database } from "../schema";
import { runStatementBatch } from "../sql/batch";
import { bridgeDb, statementOf } from "../sql/bridgeDb";
import { rawQuery } from "../sql/raw";
import type { OntologyNodeChanges, OntologyNodeRow } from "./rows";

export interface OntologyTreeNode extends OntologyNodeRow {
  children: OntologyTreeNode[];
}

const bySortOrderThenName = (a: OntologyNodeRow, b: OntologyNodeRow) =>
  a.sort_order - b.sort_order || (a.name ?? "").localeCompare(b.name ?? "");

/**
 * Roots are the nodes without a parent or whose parent is missing; siblings
 * by `sort_order`, then by name in locale order; `depth` counted from the roots.
 */
export function buildOntologyTree(rows: readonly OntologyNodeRow[]): OntologyTreeNode[] {
  const nodes = new Map<string, OntologyTreeNode>(rows.map((r) => [r.id, { ...r, children: [] }]));
  const roots: OntologyTreeNode[] = [];
  for (const node of nodes.values()) {
    const parent = node.parent_id ? nodes.get(node.parent_id) : undefined;
    if (parent && parent !== node) parent.children.push(node);
    else roots.push(node);
  }
  const place = (level: OntologyTreeNode[], depth: number) => {
    level.sort(bySortOrderThenName);
    for (const node of level) {
      node.depth = depth;
      place(node.children, depth + 1);
    }
  };
  place(roots, 0);
  return roots;
}

export function loadOntologyTree(space: string): Promise<OntologyTreeNode[]> {
  return bridgeDb
    .selectFrom("ontology_nodes")
    .selectAll()
    .where((eb) => inSpace(eb, "org_id", space))
    .orderBy("sort_order")
    .orderBy("name")
    .execute()
    .then(buildOntologyTree);
}

export function useOntologyTree() {
  const space = useSpaceStore((s) => s.orgId);
  return useQuery({ queryKey: [...queryKeys.ontology.tree(), space], queryFn: () => loadOntologyTree(space) });
}

export interface NewOntologyNode {
  name: string;
  node_type: NonNullable<Insertable<Database["ontology_nodes"]>["node_type"]>;
  parent_id?: string | null;
  description?: string | null;
  /** The space; the current one when left out. */
  org_id?: string;
}

export function useCreateOntologyNode() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async (input: NewOntologyNode) => {
      const now = nowIso();
      const row = {
        id: newId(),
        org_id: input.org_id ?? useSpaceStore.getState().orgId,
        parent_id: input.parent_id ?? null,
        name: input.name,
        node_type: input.node_type,
        description: input.description ?? null,
        metadata: {},
        sort_order: 0,
        created_at: now,
        updated_at: now,
      };
      await bridgeDb.insertInto("ontology_nodes").values(row).execute();
      return row;
    },
    onSuccess: () => client.invalidateQueries({ queryKey: queryKeys.ontology.all }),
  });
}

export function useUpdateOntologyNode() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ id, changes }: { id: string; changes: OntologyNodeChanges }) =>
      bridgeDb
        .updateTable("ontology_nodes")
        .set({ ...changes, updated_at: nowIso() })
        .where("id", "=", id)
        .execute(),
    onSuccess: () => client.invalidateQueries({ queryKey: queryKeys.ontology.all }),
  });
}

/** The node and every node below it. */
export async function ontologySubtree(id: string): Promise<string[]> {
  const rows = await rawQuery(
    "WITH RECURSIVE subtree(id) AS (SELECT id FROM ontology_nodes WHERE id = ? " +
      "UNION SELECT o.id FROM ontology_nodes o JOIN subtree s ON o.parent_id = s.id) SELECT id FROM subtree",
    [id],
  );
  return rows.map((r) => String(r[0]));
}

/** References of nodes and documents into the subtree are cleared before the subtree goes. */
export function deleteOntologyStatements(ids: readonly string[]) {
  return [
    statementOf(bridgeDb.updateTable("kb_nodes").set({ ontology_node_id: null }).where("ontology_node_id", "in", ids)),
    statementOf(bridgeDb.updateTable("kb_documents").set({ ontology_node_id: null }).where("ontology_node_id", "in", ids)),
    statementOf(bridgeDb.deleteFrom("ontology_nodes").where("id", "in", ids)),
  ];
}

export function useDeleteOntologyNode() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: async (id: string) => {
      const ids = await ontologySubtree(id);
      if (ids.length > 0) await runStatementBatch(deleteOntologyStatements(ids));
    },
    onSuccess: () =>
      Promise.all(
        [queryKeys.ontology.all, queryKeys.kbNodes.all, queryKeys.kbDocuments.all].map((queryKey) =>
          client.invalidateQueries({ queryKey }),
        ),
      ),
  });
}
