// The knowledge graph's place in the window: the store's loader (build, then
// lay out), the tab's view, its properties panel, and the header in the
// sidebar's Knowledge section that opens it.
import { mountPropertyPanel, mountSectionPanel, mountTabView } from "../../foundation/shell/frame/frameSlots";
import { installGraphLoader } from "../../foundation/stores/graphStore";
import { loadLaidOutGraph } from "../../graph/loadLaidOutGraph";
import { GraphNodePanel } from "./GraphNodePanel";
import { GraphTab } from "./GraphTab";
import { MachineModelHeader } from "./MachineModelHeader";
import "./graphPanels.css";

export function registerGraph(): void {
  installGraphLoader(loadLaidOutGraph);
  mountTabView("knowledge-graph", GraphTab);
  mountPropertyPanel("knowledge-graph", GraphNodePanel);
  mountSectionPanel("knowledge", MachineModelHeader);
}
