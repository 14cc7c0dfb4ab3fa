// list_workspace_files: one folder of the space's workspace, folders first.
import { errorText } from "../../../foundation/native";
import { wsList } from "../../../foundation/workspace";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { textArgument } from "../toolArguments";

const NAME = "list_workspace_files";

export async function listWorkspaceFiles(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  try {
    const { entries } = await wsList(textArgument(args.path), ctx.orgId);
    // A folder's own size on disk says nothing about what it holds.
    const files = entries.map((e) => (e.is_dir ? `[dir] ${e.path}` : `${e.path} (${e.size} bytes)`));
    return toolSuccess(NAME, { count: entries.length, files });
  } catch (e) {
    return toolFailure(NAME, errorText(e));
  }
}
