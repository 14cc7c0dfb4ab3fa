// The sidebar's sections, in the order the section bar shows them.
import type { SidebarSection } from "../../stores/uiStore";

export const SIDEBAR_SECTIONS: readonly { id: SidebarSection; label: string }[] = [
  { id: "workspace", label: "Workspace" },
  { id: "investigations", label: "Troubleshoot" },
  { id: "knowledge", label: "Knowledge" },
  { id: "documents", label: "Documents" },
  { id: "search", label: "Search" },
];
