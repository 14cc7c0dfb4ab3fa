// The assistant's look-up tools as the Knowledge quality page names them: by
// what the assistant was looking for, never by the tool's own name.
const WORDS: Record<string, string> = {
  get_kb_node_detail: "Knowledge by name",
  get_index_area: "System Index area",
  get_document_map: "Document map",
  read_document_region: "Document pages",
  search_kb: "Knowledge search",
  search_materials: "Search of documents and cases",
  search_workspace: "Workspace search",
  search_investigations: "Case search",
  find_related: "Related knowledge",
  traverse_causal: "Causes and effects",
  find_path: "Path between two things",
};

export const lookupToolWord = (tool: string): string => WORDS[tool] ?? tool.replace(/_/g, " ");
