// Earlier versions of files and records, and opening the knowledge graph.

import type { ToolText } from "./textTypes";

export const VERSIONS_AND_GRAPH_TOOL_TEXTS: Readonly<Record<string, ToolText>> = {
  versions: {
    description:
      "Earlier versions of a workspace file or a knowledge record, and restoring one as a new edit (the current version is kept, so it can be undone). Zelt keeps a version before each of its edits, one of the user's per minute at most, and one per sync. A file needs path; a record needs table and record_id.",
    parameters: {
      action: { description: "list (newest first) or restore", enum: ["list", "restore"] },
      kind: { description: "file, or record (a knowledge node, a case)", enum: ["file", "record"] },
      path: { description: "Workspace path (kind file)" },
      table: { description: "Record table (kb_nodes, investigations)" },
      record_id: { description: "Record id" },
      version_id: { description: "Version id from list" },
      source: { description: "Version source from list", enum: ["local", "sync"] },
    },
  },
  show_graph: {
    description:
      "Open the knowledge graph, centred on a node (center_node_id, preferred) or highlighting a topic (query); neither opens it unfocused.",
    parameters: {
      query: { description: "Topic to highlight" },
      center_node_id: { description: "Node id to centre on" },
    },
  },
};
