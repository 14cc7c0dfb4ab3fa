// The window's global stores: one instance each; components read single
// fields, other code uses getState() and setState().
export * from "./spaceStore";
export * from "./uiStore";
export * from "./tabStore";
export * from "./tabSaving";
export * from "./editorFocus";
export * from "./settingsStore";
export * from "./syncStore";
export * from "./investigationStore";
export * from "./graphStore";
export * from "./chatInputStore";
export * from "./workspaceTreeStore";
export * from "./caseReviewStore";
export * from "./landingStore";
export * from "./joinLinkStore";
export * from "./onboardingStore";
