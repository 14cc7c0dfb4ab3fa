// create_sub_investigation: a child case for a separable sub-question, shown
// under the conversation's case.
import { cut } from "../../../knowledge/text";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { createInvestigation, TITLE_LIMIT } from "../records/caseRows";
import { caseChanged, onBoundCase, textArgument } from "./caseTool";
import { TITLE_REQUIRED } from "./openInvestigation";

const NAME = "create_sub_investigation";

export function createSubInvestigation(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  return onBoundCase(NAME, ctx, async (parent) => {
    const title = textArgument(args.title);
    if (title === "") return toolFailure(NAME, TITLE_REQUIRED);
    const id = await createInvestigation(ctx.orgId, ctx.userId, title, parent.id);
    caseChanged();
    const stored = cut(title, TITLE_LIMIT);
    return toolSuccess(NAME, { id, title: stored, artifacts: [{ kind: "case", id, label: stored }] });
  });
}
