// correct_node: the engineer says a node is wrong. The correction is kept as
// a verified node in its place, the machine is taught, and the pages the old
// node came from are read again.
import { bridgeDb, inSpace } from "../../../foundation/data";
import { recordNodeCorrection } from "../../../knowledge/corrections";
import type { StoredNodeType } from "../../../knowledge/reading/pipeline/nodeTypes";
import { STATEMENT_TYPE } from "../../../knowledge/statements";
import { appendTeachingEvent, propagateTeaching } from "../../../knowledge/teaching";
import { toolFailure, toolSuccess } from "../results";
import type { ToolArguments, ToolContext, ToolResult } from "../types";
import { argText, nodeArtifact } from "./toolArgs";

const TOOL = "correct_node";

export const EXPERT_STATEMENT_REFUSAL =
  "That is an expert statement: what a person said is not corrected. Record what they say now with record_statement; the user retires the old one under Settings, Knowledge quality when a document contradicts it.";

async function nodeInSpace(orgId: string, id: string) {
  return bridgeDb
    .selectFrom("kb_nodes as n")
    .leftJoin("kb_documents as d", "d.id", "n.document_id")
    .select(["n.id", "n.node_type", "n.title", "n.metadata", "n.confidence", "n.spine_slot_id", "n.document_id", "d.equipment_key"])
    .where("n.id", "=", id)
    .where((eb) => inSpace(eb, "n.org_id", orgId))
    .executeTakeFirst();
}

export async function correctNode(args: ToolArguments, context: ToolContext): Promise<ToolResult> {
  const nodeId = argText(args, "node_id");
  const statement = argText(args, "corrected_statement");
  if (!nodeId || !statement) return toolFailure(TOOL, "node_id and corrected_statement are required");
  const old = await nodeInSpace(context.orgId, nodeId);
  if (!old) return toolFailure(TOOL, `No node with id ${nodeId}`);
  if (old.node_type === STATEMENT_TYPE) return toolFailure(TOOL, EXPERT_STATEMENT_REFUSAL);

  const title = old.title ?? "";
  const supersedingId = await recordNodeCorrection({
    orgId: context.orgId,
    userId: context.userId,
    node: { id: old.id, node_type: (old.node_type ?? "fact") as StoredNodeType, title, metadata: old.metadata, confidence: old.confidence ?? null, spine_slot_id: old.spine_slot_id ?? null },
    statement,
    reason: argText(args, "reason"),
  });

  let applied = null;
  const machine = old.document_id ? old.equipment_key : null;
  if (machine) {
    await appendTeachingEvent({
      orgId: context.orgId,
      equipmentKey: machine,
      documentId: old.document_id,
      nodeId: old.id,
      kind: "correction",
      payload: { before: title, after: statement },
      createdBy: context.userId,
    });
    applied = await propagateTeaching({
      orgId: context.orgId,
      equipmentKey: machine,
      documentId: old.document_id,
      indexLine: `Correction: ${title}: ${statement}`,
      targetNodeId: old.id,
    });
  }
  return toolSuccess(TOOL, {
    superseding_node_id: supersedingId,
    superseded_node_id: old.id,
    applied,
    note: "Original kept with its page citation, demoted for retrieval; correction is user-verified.",
    artifacts: [nodeArtifact(supersedingId, title)],
  });
}
