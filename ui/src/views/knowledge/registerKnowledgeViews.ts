// Wires the knowledge views into the frame: the node, System Index,
// ontology-node and inferred-file tabs, the node and file panels at the right
// of the window, and the settings window's Knowledge quality page.
import { mountPropertyPanel, mountTabView } from "../../foundation/shell/frame/frameSlots";
import { setSettingsPageView } from "../settings/settingsPages";
import { InferredFileView } from "./legacy/InferredFileView";
import { OntologyNodeView } from "./legacy/OntologyNodeView";
import { KnowledgeNodeView } from "./node/KnowledgeNodeView";
import { FilePropertiesPanel } from "./properties/FilePropertiesPanel";
import { NodePropertiesPanel } from "./properties/NodePropertiesPanel";
import { KnowledgeQualityPage } from "./quality/KnowledgeQualityPage";
import { SystemIndexView } from "./systemIndex/SystemIndexView";

export function registerKnowledgeViews(): void {
  mountTabView("kb-node", KnowledgeNodeView);
  mountTabView("system-index", SystemIndexView);
  mountTabView("ontology-node", OntologyNodeView);
  mountTabView("inferred-file", InferredFileView);
  mountPropertyPanel("kb-node", NodePropertiesPanel);
  mountPropertyPanel("ontology-node", NodePropertiesPanel);
  mountPropertyPanel("workspace-file", FilePropertiesPanel);
  mountPropertyPanel("workspace-view", FilePropertiesPanel);
  setSettingsPageView("knowledge-quality", KnowledgeQualityPage);
}
