// The Workspace section's place in the window: its panel in the sidebar, and
// the refresh of every workspace listing and text when a tool or a share
// changed the workspace's files.
import { queryClient, workspaceKeys } from "../../foundation/data";
import { mountSectionPanel } from "../../foundation/shell/frame/frameSlots";
import { PAGE_EVENTS } from "../../foundation/shell/page/pageEvents";
import { WorkspaceSection } from "./WorkspaceSection";

const refreshWorkspace = () => void queryClient.invalidateQueries({ queryKey: workspaceKeys.all });
let listening = false;

export function registerWorkspace(): void {
  mountSectionPanel("workspace", WorkspaceSection, { ownHeading: true });
  if (!listening) window.addEventListener(PAGE_EVENTS.workspaceChanged, refreshWorkspace);
  listening = true;
}
