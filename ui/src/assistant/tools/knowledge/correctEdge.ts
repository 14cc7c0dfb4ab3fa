// correct_edge: the engineer says a link between two nodes is wrong. The link
// as it was stays in the version history; it is removed or retyped, and the
// machine is taught.
import { bridgeDb } from "../../../foundation/data";
import { correctLink } from "../../../knowledge/links";
import { appendTeachingEvent } from "../../../knowledge/teaching";
import { toolFailure, toolSuccess } from "../results";
import type { ToolArguments, ToolContext, ToolResult } from "../types";
import { findLinkToCorrect, NO_LINK } from "./findLinkToCorrect";

const TOOL = "correct_edge";

async function documentOf(nodeId: string): Promise<{ documentId: string; machine: string } | null> {
  const row = await bridgeDb
    .selectFrom("kb_nodes as n")
    .innerJoin("kb_documents as d", "d.id", "n.document_id")
    .select(["d.id", "d.equipment_key"])
    .where("n.id", "=", nodeId)
    .executeTakeFirst();
  return row?.equipment_key ? { documentId: row.id, machine: row.equipment_key } : null;
}

export async function correctEdge(args: ToolArguments, context: ToolContext): Promise<ToolResult> {
  const found = await findLinkToCorrect(args, context);
  if (!found.ok) return toolFailure(TOOL, found.refusal);
  const { linkId, from, to, relation, newRelation, reason } = found.link;
  await correctLink({
    orgId: context.orgId,
    linkId,
    who: "agent",
    now: newRelation,
    reverse: false,
    sourceId: from.id,
    targetId: to.id,
    was: relation,
    reason,
    userId: context.userId,
  });
  const place = await documentOf(from.id);
  if (place) {
    await appendTeachingEvent({
      orgId: context.orgId,
      equipmentKey: place.machine,
      documentId: place.documentId,
      nodeId: from.id,
      kind: "correction",
      payload: {
        before: `${from.title} ${relation} ${to.title}`,
        after: newRelation === NO_LINK ? `no link between ${from.title} and ${to.title}` : `${from.title} ${newRelation} ${to.title}`,
        note: reason,
      },
      createdBy: context.userId,
    });
  }
  return toolSuccess(TOOL, {
    from: from.title,
    to: to.title,
    was: relation,
    now: newRelation === NO_LINK ? "removed" : newRelation,
    note: "The link as it was is in Versions.",
  });
}
