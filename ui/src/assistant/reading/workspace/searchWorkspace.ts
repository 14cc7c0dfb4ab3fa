// search_workspace: the space's files whose names hold the text, and the
// lines of its text files that do, as "path:line: text" ready for a read or an
// edit anchor.
import { errorText } from "../../../foundation/native";
import { wsGrep, wsSearch } from "../../../foundation/workspace";
import { countArg } from "../../caseSearch/tools/arguments";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";

const NAME = "search_workspace";
export const CONTENT_MATCHES = { default: 30, min: 1, max: 100 };

export async function searchWorkspace(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const query = typeof args.query === "string" ? args.query : "";
  if (query.trim() === "") return toolFailure(NAME, "query is required");
  const limit = countArg(args.limit, CONTENT_MATCHES);
  try {
    const [names, lines] = await Promise.all([wsSearch(query, ctx.orgId), wsGrep(query, limit, ctx.orgId)]);
    const blocks: string[] = [];
    if (names.length > 0) {
      blocks.push(
        [`Filename matches (${names.length}):`, ...names.map((e) => (e.is_dir ? `[dir] ${e.path}` : e.path))].join("\n"),
      );
    }
    if (lines.length > 0) {
      const capped = lines.length >= limit ? ", capped" : "";
      blocks.push(
        [`Content matches (${lines.length}${capped}):`, ...lines.map((h) => `${h.path}:${h.line_number}: ${h.line}`)].join("\n"),
      );
    }
    return toolSuccess(NAME, {
      count: names.length + lines.length,
      filename_matches: names.length,
      content_matches: lines.length,
      results: blocks.length > 0 ? blocks.join("\n\n") : "No matches.",
    });
  } catch (e) {
    return toolFailure(NAME, errorText(e));
  }
}
