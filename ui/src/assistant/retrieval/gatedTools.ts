// The broad retrieval tools that refuse inside a case until the case has a
// mechanism map, so that search results cannot define its hypotheses.

export const GATED_TOOLS = [
  "search_materials",
  "search_kb",
  "traverse_causal",
  "find_related",
  "find_path",
  "upstream_causes",
  "predict",
] as const;
export type GatedTool = (typeof GATED_TOOLS)[number];
