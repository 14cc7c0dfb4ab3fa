// The views of workspace files in the frame: a note opens in the note editor,
// every other file in the page view.
import { mountTabView } from "../../foundation/shell/frame/frameSlots";
import { WorkspacePageView } from "./page/WorkspacePageView";

export function registerFileViews(): void {
  mountTabView("workspace-view", WorkspacePageView);
}
