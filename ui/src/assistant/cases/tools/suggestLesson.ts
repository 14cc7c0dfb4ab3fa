// suggest_lesson (behind a card): a lesson the case taught, saved once the
// user approves it as low-confidence tribal knowledge and linked to the
// knowledge node it is about.
import { authorStamp, bridgeDb, newId } from "../../../foundation/data";
import { insertLinkOnce } from "../../../knowledge/links";
import { cut } from "../../../knowledge/text";
import { resolveNodeName } from "../../tools/nodeNames";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { resolveGateCase } from "../binding/gateCase";
import { textArgument } from "./caseTool";

const NAME = "suggest_lesson";
export const LESSON_REQUIRED = "lesson is required";
export const LESSON_CONFIDENCE = 0.7;
const TITLE_LIMIT = 120;
const LABEL_LIMIT = 80;

export function checkLesson(args: ToolArguments): string | null {
  return textArgument(args.lesson) === "" ? LESSON_REQUIRED : null;
}

export async function suggestLesson(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const refusal = checkLesson(args);
  if (refusal) return toolFailure(NAME, refusal);
  const lesson = textArgument(args.lesson);
  const entity = textArgument(args.entity);
  const id = newId();
  await bridgeDb
    .insertInto("kb_nodes")
    .values({
      id,
      org_id: ctx.orgId,
      node_type: "lesson",
      title: cut(lesson, TITLE_LIMIT),
      content: lesson,
      content_format: "markdown",
      metadata: { origin: "investigation_lesson", investigation_id: resolveGateCase(ctx), entity: entity || null },
      confidence: LESSON_CONFIDENCE,
      status: "approved",
      source: "manual_entry",
      ...authorStamp(ctx.userId),
    })
    .execute();

  let note: string | undefined;
  if (entity) {
    const found = await resolveNodeName(ctx.orgId, entity, { allowClosest: true, equipmentKey: ctx.equipmentKey ?? null });
    if (!found.node) note = `entity "${entity}" not found; lesson saved unlinked`;
    else if (found.node.nodeType !== "expert_statement")
      await insertLinkOnce({
        sourceId: id,
        targetId: found.node.id,
        type: "related",
        origin: "consolidation",
        aiSuggested: true,
        description: "lesson learned about this entity",
      });
  }
  const data: Record<string, unknown> = { saved: true, verified_by_user: false };
  if (note) data.note = note;
  data.artifacts = [{ kind: "kb_node", id, label: cut(lesson, LABEL_LIMIT) }];
  return toolSuccess(NAME, data);
}
