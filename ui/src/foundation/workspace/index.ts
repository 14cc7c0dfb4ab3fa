// The workspace client: the front end's one way to a space's workspace files.
export * from "./client";
export * from "./hooks";
export { workspaceAbsolutePath } from "./absolutePath";
export { INDEX_UPDATE_DELAY_MS } from "./indexUpdate";
export { countWorkspaceChange, workspaceChangeCount } from "./changeCount";
export { workspacePathProblem, toNativePath, fromNativePath, parentFolder } from "./paths";
