// render_check: opens an HTML page of the workspace in a hidden window the
// way the viewer shows it and reports what went wrong. The render check is a
// chunk of its own, loaded at the first check.
import { errorText } from "../../foundation/native";
import { countArg } from "../caseSearch/tools/arguments";
import { toolFailure, toolSuccess } from "../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../tools/types";
import { fileNameOf, isHtmlPath, textArgument } from "./toolArguments";

const NAME = "render_check";
export const RENDER_WIDTH = { default: 960, min: 320, max: 1600 };
export const FIX_NOTE = "Fix these with edit_workspace_file, then run render_check again.";

export async function renderCheckTool(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const path = textArgument(args.path);
  if (path === "") return toolFailure(NAME, "path is required");
  if (!isHtmlPath(path)) return toolFailure(NAME, `${path} is not an HTML file; render_check opens .html pages.`);
  const width = countArg(args.width, RENDER_WIDTH);
  let summary: string;
  let problems: number;
  try {
    const check = await import("../../renderCheck");
    ({ summary, problems } = check.describeReport(path, await check.renderCheck(ctx.orgId, path, width)));
  } catch (e) {
    return toolFailure(NAME, `Could not open ${path}: ${errorText(e)}`);
  }
  const name = fileNameOf(path);
  return toolSuccess(NAME, {
    path,
    width,
    problems,
    report: summary,
    ...(problems > 0 ? { note: FIX_NOTE } : {}),
    status_line: problems === 0 ? `${name}: renders cleanly` : `${name}: ${problems} ${problems === 1 ? "problem" : "problems"}`,
  });
}
