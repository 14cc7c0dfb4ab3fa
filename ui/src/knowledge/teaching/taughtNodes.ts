// What the engineer taught, on the nodes: the version a node was read under,
// and facts the engineer stated, kept as verified nodes.
import { authorStamp, bridgeDb, newId, nowIso, runStatementBatch, statementOf } from "../../foundation/data";
import { chunks, cut } from "../text";

export async function stampNodesTaughtVersion(nodeIds: readonly string[], version: number): Promise<void> {
  await runStatementBatch(
    chunks([...new Set(nodeIds)], 400).map((ids) =>
      statementOf(bridgeDb.updateTable("kb_nodes").set({ taught_version: version }).where("id", "in", ids)),
    ),
  );
}

export interface VerifiedFact {
  orgId: string;
  documentId: string | null;
  title: string;
  content: string;
  origin: string;
}

/** A fact of the document that the engineer stated; answers its id. */
export async function saveVerifiedFact(f: VerifiedFact): Promise<string> {
  const id = newId();
  await bridgeDb
    .insertInto("kb_nodes")
    .values({
      id,
      org_id: f.orgId,
      document_id: f.documentId,
      node_type: "fact",
      title: cut(f.title, 120),
      content: f.content,
      metadata: { origin: f.origin },
      confidence: 0.95,
      status: "approved",
      source: "manual_entry",
      verified_by_user: true,
      last_taught_at: nowIso(),
      ...authorStamp(),
    })
    .execute();
  return id;
}
