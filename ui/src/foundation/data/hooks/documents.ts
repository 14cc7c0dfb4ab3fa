// Deleting a knowledge document with everything read from it.
import { useMutation, useQueryClient } from "@tanstack/react-query";

import { queryKeys } from "../cache/queryKeys";
import { refreshGraph } from "../graphRefresh";
import { runStatementBatch } from "../sql/batch";
import { bridgeDb, statementOf } from "../sql/bridgeDb";

/**
 * The links touching any node of the document, its nodes, its reading jobs,
 * then the document row: one transaction, so a failure midway never leaves
 * nodes without their links or a document without its nodes.
 */
export function deleteDocumentStatements(id: string) {
  const nodesOfDocument = () => bridgeDb.selectFrom("kb_nodes").select("id").where("document_id", "=", id);
  return [
    statementOf(
      bridgeDb
        .deleteFrom("kb_links")
        .where((eb) => eb.or([eb("source_node_id", "in", nodesOfDocument()), eb("target_node_id", "in", nodesOfDocument())])),
    ),
    statementOf(bridgeDb.deleteFrom("kb_nodes").where("document_id", "=", id)),
    statementOf(bridgeDb.deleteFrom("kb_extraction_jobs").where("document_id", "=", id)),
    statementOf(bridgeDb.deleteFrom("kb_documents").where("id", "=", id)),
  ];
}

export function useDeleteDocument() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (id: string) => runStatementBatch(deleteDocumentStatements(id)),
    onSuccess: async () => {
      await Promise.all(
        [queryKeys.kbDocuments.all, queryKeys.kbNodes.all, queryKeys.ontology.all, ["extraction-jobs"]].map((queryKey) =>
          client.invalidateQueries({ queryKey }),
        ),
      );
      refreshGraph();
    },
  });
}
