// An evidence note: what a later document says about an existing node, kept
// as a fact of that document and linked to the node it is about.
import { authorStamp, bridgeDb, newId, runStatementBatch, statementOf } from "../../foundation/data";
import { insertLinkUnlessPresent } from "../links/linkRows";
import { cut } from "../text";

export interface EvidenceNote {
  orgId: string;
  documentId: string;
  anchorId: string;
  text: string;
  conflict: boolean;
  linkType?: string;
  description?: string;
}

/** The note and its link land together; answers the note's id. */
export async function writeEvidenceNote(n: EvidenceNote): Promise<string> {
  const id = newId();
  await runStatementBatch([
    statementOf(
      bridgeDb.insertInto("kb_nodes").values({
        id,
        org_id: n.orgId,
        document_id: n.documentId,
        node_type: "fact",
        title: cut(n.text, 120),
        content: n.text,
        metadata: { origin: "enrichment_evidence", anchor: n.anchorId },
        confidence: n.conflict ? 0.5 : 0.7,
        status: "approved",
        source: "document_extraction",
        ...authorStamp(),
      }),
    ),
    statementOf(
      insertLinkUnlessPresent({
        sourceId: id,
        targetId: n.anchorId,
        type: n.linkType ?? (n.conflict ? "conflicts_with" : "references"),
        origin: "extracted",
        description: n.description ?? (n.conflict ? "This document disagrees with a recorded value" : "Observation from this document"),
        documentId: n.documentId,
      }),
    ),
  ]);
  return id;
}
