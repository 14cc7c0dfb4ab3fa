// What the note editor's tests share: a scripted workspace behind the fake
// bridge, the user signed in, fake timers, the frame's main view with the
// file views mounted, and the note's tab opened in it. Each test file mocks
// "sonner" with the recorded toasts:
//   vi.mock("sonner", () => import("../../../spaces/testing/recordedToasts"));
import type { Editor } from "@tiptap/core";
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, render } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { vi } from "vitest";

import { queryClient } from "../../../../foundation/data";
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../../../foundation/native/fakeBridge";
import { MainView } from "../../../../foundation/shell/frame/MainView";
import { useTabStore } from "../../../../foundation/stores/tabStore";
import { workspaceTab } from "../../../../markdown/links/openWorkspaceTab";
import { signIn, signOut } from "../../../../test/fixtures";
import { ScriptedWorkspace } from "../../../../test/scriptedWorkspace";
import { clearToasts, shown } from "../../../spaces/testing/recordedToasts";
import { preloadFileViews, registerFileViews } from "../../registerFileViews";

// The views are drawn at once in the tests, as a window that has opened a file before draws them.
await preloadFileViews();

// jsdom measures no layout; the editor asks where the caret is when it scrolls to it.
const NO_RECT = { x: 0, y: 0, left: 0, top: 0, right: 0, bottom: 0, width: 0, height: 0, toJSON: () => ({}) } as DOMRect;
if (!Range.prototype.getClientRects) {
  Range.prototype.getClientRects = () => Object.assign([] as DOMRect[], { item: () => null }) as unknown as DOMRectList;
  Range.prototype.getBoundingClientRect = () => NO_RECT;
}
if (!(Text.prototype as unknown as Element).getClientRects) {
  (Text.prototype as unknown as Element).getClientRects = Range.prototype.getClientRects;
}

// jsdom's files have no arrayBuffer(); the web view's do.
if (!File.prototype.arrayBuffer) {
  File.prototype.arrayBuffer = function (this: File) {
    return new Promise<ArrayBuffer>((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result as ArrayBuffer);
      reader.onerror = () => reject(reader.error);
      reader.readAsArrayBuffer(this);
    });
  };
}

export interface NoteBench {
  bridge: FakeBridge;
  ws: ScriptedWorkspace;
  user: ReturnType<typeof userEvent.setup>;
  /** Every toast as "kind: text". */
  readonly toasts: string[];
  /** The texts each `ws_write` of the path sent, in order. */
  writes: (path: string) => string[];
}

export function openNoteBench(files: Record<string, string | Uint8Array> = {}): NoteBench {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  (globalThis as { jest?: unknown }).jest = { advanceTimersByTime: (ms: number) => vi.advanceTimersByTime(ms) };
  const bridge = installFakeBridge();
  signIn();
  const ws = new ScriptedWorkspace(bridge).put(files);
  clearToasts();
  registerFileViews();
  render(
    <QueryClientProvider client={queryClient}>
      <MainView />
    </QueryClientProvider>,
  );
  return {
    bridge,
    ws,
    user: userEvent.setup({ advanceTimers: vi.advanceTimersByTime }),
    get toasts() {
      return shown.map((t) => `${t.kind}: ${t.text}`);
    },
    writes: (path) =>
      bridge.calls
        .filter((c) => c.cmd === "ws_write" && (c.args as { args: { path: string } }).args.path.endsWith(`/${path}`))
        .map((c) => (c.args as { args: { content: string } }).args.content),
  };
}

export function closeNoteBench(): void {
  cleanup();
  queryClient.clear();
  uninstallFakeBridge();
  signOut();
  useTabStore.setState({ tabs: [], activeTabId: null });
  vi.restoreAllMocks();
  vi.useRealTimers();
  delete (globalThis as { jest?: unknown }).jest;
}

/** Lets the bridge's answers and the timers up to `ms` run. */
export const settle = async (ms = 0) => {
  for (let i = 0; i < 8; i++) await act(() => vi.advanceTimersByTimeAsync(i === 0 ? ms : 0));
};

/** Opens the file's tab (a preview tab unless told) and lets it load. */
export async function openNote(path: string, preview = true): Promise<void> {
  act(() => useTabStore.getState().openTab({ ...workspaceTab(path), isPreview: preview }));
  await settle();
}

/** The rich editor on the page (its view carries it). */
export function richEditor(): Editor {
  const view = document.querySelector(".ProseMirror") as (HTMLElement & { editor?: Editor }) | null;
  if (!view?.editor) throw new Error("no rich editor is shown");
  return view.editor;
}

/** A person's edit in the rich editor: text typed at the end of the note. */
export async function typeRich(text: string): Promise<void> {
  act(() => {
    richEditor().chain().focus("end").insertContent(text).run();
  });
  await settle();
}

export const activeTab = () => useTabStore.getState().tabs.find((t) => t.id === useTabStore.getState().activeTabId);
