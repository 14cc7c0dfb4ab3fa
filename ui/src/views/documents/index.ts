// The document and machine views: upload, photo documents, the document tab,
// the sidebar's documents, knowledge and search, and the start pane.
export { registerDocuments } from "./registerDocuments";
export { ConfidenceBadge, confidenceLevel } from "./shared/ConfidenceBadge";
