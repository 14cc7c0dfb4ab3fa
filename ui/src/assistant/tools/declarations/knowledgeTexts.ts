// The knowledge reads: one node in full, and a search inside one document.

import type { ToolText } from "./textTypes";

export const KNOWLEDGE_TOOL_TEXTS: Readonly<Record<string, ToolText>> = {
  get_kb_node_detail: {
    description:
      "Read a knowledge node in full, by exact title, alias or id. A name with several meanings returns each, labelled; a miss returns the closest names.",
    parameters: {
      title: { description: "Title, alias or node id" },
    },
  },
  search_kb: {
    description:
      "Narrow lookup inside one document (document_name) with hybrid full-text and vector search. For anything broader use search_materials.",
    parameters: {
      query: { description: "Search query" },
      limit: { description: "Max results (default 10)" },
      document_name: { description: "Document file name, e.g. \"system-manual.pdf\"" },
      lookup: {
        description:
          "In a case before its mechanism map: the plain lookup this answers (a spec, a value, where something is) when it is not diagnosing the case. It runs and is logged on the case.",
      },
    },
  },
};
