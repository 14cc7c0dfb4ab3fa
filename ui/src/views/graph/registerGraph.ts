// The knowledge graph's place in the window: the store's loader (build, then
// lay out), the tab's view and its properties panel. The header that opens it
// (`MachineModelHeader`) stands at the top of the Knowledge section's machine model.
import { mountPropertyPanel, mountTabView } from "../../foundation/shell/frame/frameSlots";
import { installGraphLoader } from "../../foundation/stores/graphStore";
import { loadLaidOutGraph } from "../../graph/loadLaidOutGraph";
import { GraphNodePanel } from "./GraphNodePanel";
import { GraphTab } from "./GraphTab";
import "./graphPanels.css";

export function registerGraph(): void {
  installGraphLoader(loadLaidOutGraph);
  mountTabView("knowledge-graph", GraphTab);
  mountPropertyPanel("knowledge-graph", GraphNodePanel);
}
