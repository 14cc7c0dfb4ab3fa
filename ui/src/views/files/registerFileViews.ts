// The views of workspace files in the frame: a note opens in the note editor,
// every other file in the page view. Both are fetched when a file first opens
// (the editor's framework and the page view's previews stay out of the start).
import { createElement } from "react";

import { lazyTabView } from "../../foundation/shell/frame/lazyTabView";
import { mountTabView } from "../../foundation/shell/frame/frameSlots";
import { NOTE_TEXTS } from "./note/noteTexts";

const loading = createElement("div", { className: "view-loading muted" }, NOTE_TEXTS.loading);

const noteEditor = lazyTabView(async () => (await import("./note/NoteEditor")).NoteEditor, loading);
const pageView = lazyTabView(async () => (await import("./page/WorkspacePageView")).WorkspacePageView, loading);

export function registerFileViews(): void {
  mountTabView("workspace-file", noteEditor);
  mountTabView("workspace-view", pageView);
}

/** Both views' code, fetched now rather than when a file first opens. */
export const preloadFileViews = (): Promise<unknown> => Promise.all([noteEditor.preload(), pageView.preload()]);
