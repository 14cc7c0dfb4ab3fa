// Looking at and repairing knowledge: the node and System Index tabs, the
// legacy tabs, the panels at the right of the window and the quality page.
export { registerKnowledgeViews } from "./registerKnowledgeViews";
export { KnowledgeNodeView } from "./node/KnowledgeNodeView";
export { SourceDocumentViewer } from "./node/SourceDocumentViewer";
export { SystemIndexView } from "./systemIndex/SystemIndexView";
export { OntologyNodeView } from "./legacy/OntologyNodeView";
export { InferredFileView } from "./legacy/InferredFileView";
export { NodePropertiesPanel } from "./properties/NodePropertiesPanel";
export { FilePropertiesPanel } from "./properties/FilePropertiesPanel";
export { KnowledgeQualityPage } from "./quality/KnowledgeQualityPage";
export { ExpertConflictsSection } from "./quality/ExpertConflictsSection";
