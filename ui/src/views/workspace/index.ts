// The sidebar's Workspace section.
export { registerWorkspace } from "./registerWorkspace";
export { WorkspaceSection } from "./WorkspaceSection";
