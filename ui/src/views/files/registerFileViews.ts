// The views of workspace files in the frame: a note opens in the note editor,
// every other file in the page view.
import { mountTabView } from "../../foundation/shell/frame/frameSlots";
import { NoteEditor } from "./note/NoteEditor";
import { WorkspacePageView } from "./page/WorkspacePageView";

export function registerFileViews(): void {
  mountTabView("workspace-file", NoteEditor);
  mountTabView("workspace-view", WorkspacePageView);
}
