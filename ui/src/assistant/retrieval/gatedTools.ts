// The broad retrieval tools that refuse inside a case until the case has a
// mechanism map, so that search results cannot define its hypotheses. The
// searches among them are the ones a lookup or a frame may still let run.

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

export const GATED_SEARCHES = ["search_materials", "search_kb"] as const satisfies readonly GatedTool[];

export const isGatedSearch = (tool: string): boolean => (GATED_SEARCHES as readonly string[]).includes(tool);
