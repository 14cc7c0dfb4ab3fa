// Which tools the turn treats as reads (cached per session, prefetched in
// parallel) and which calls are writes (one per round).
import { writeActionToolNames } from "../../instructions";
import type { ToolCall } from "../../tools/types";

export const READ_TOOLS: ReadonlySet<string> = new Set([
  "search_kb",
  "search_materials",
  "get_kb_node_detail",
  "get_document_map",
  "read_document_region",
  "find_related",
  "find_path",
  "traverse_causal",
  "upstream_causes",
  "predict",
  "get_procedure",
  "get_index_area",
  "list_workspace_files",
  "read_workspace_file",
  "search_workspace",
]);

export const PREFETCH_TOOLS: ReadonlySet<string> = new Set([...READ_TOOLS, "search_investigations", "workspace_map", "render_check"]);

/** The write-action rule's tools: every tool with a card except edit_workspace_file. */
export const WRITE_TOOLS: ReadonlySet<string> = new Set(writeActionToolNames());

const text = (v: unknown) => (typeof v === "string" ? v.trim() : "");

/** A call that counts against the one write of a round; a draft part and a version listing do not. */
export function isWriteCall(call: ToolCall): boolean {
  if (!WRITE_TOOLS.has(call.name)) return false;
  const args = call.arguments ?? {};
  if (call.name === "versions") return text(args.action) === "restore";
  if (call.name === "write_workspace_file") return args.more !== true;
  if (call.name === "append_workspace_file") return !(text(args.draft) !== "" && args.last !== true);
  return true;
}
