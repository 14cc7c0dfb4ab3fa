// The assistant's reading tools: knowledge nodes and the narrow knowledge
// search, workspace files by region and outline, the workspace search and
// map, pinned results, the render check, calculations and the graph.
export { registerReadingTools, installReadingTools, READING_TOOLS } from "./registerReadingTools";
export { lastReadView, type ReadView } from "./workspace/readViews";
export { htmlReadableText, type ReadableHtml } from "./htmlReadableText";
export { workspaceMap, type WorkspaceMap } from "./workspace/workspaceMap";
export { relationInversionNote } from "./knowledge/relationInversion";
