// What the page view's tests share: a scripted workspace behind the fake
// bridge, the user signed in, the shell's file and path services over a map
// of written files, the embedded MathJax bundle, recorded opens, and the main
// stage drawn with the file views mounted. Each test file mocks "sonner":
//   vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, render } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import { forgetStagedMathJax } from "../../../foundation/mathjax/stageMathJax";
import { installFakeBridge, uninstallFakeBridge, type FakeBridge, type RecordedCall } from "../../../foundation/native/fakeBridge";
import { MainView } from "../../../foundation/shell/frame/MainView";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { workspaceTab } from "../../../markdown/links/openWorkspaceTab";
import { signIn, signOut } from "../../../test/fixtures";
import { ScriptedWorkspace } from "../../../test/scriptedWorkspace";
import { WORKSPACE_ROOT } from "../../../test/workspace";
import { clearToasts, shown } from "../../spaces/testing/recordedToasts";
import { preloadFileViews, registerFileViews } from "../registerFileViews";

// The views are drawn at once in the tests, as a window that has opened a file before draws them.
await preloadFileViews();

export const DATA = "/data";
export const BUNDLE = "window.MathJax = window.MathJax || {};";

export interface PageViewBench {
  bridge: FakeBridge;
  ws: ScriptedWorkspace;
  /** Files written through the shell's file service, by absolute path. */
  written: Map<string, string>;
  /** Every toast as "kind: text". */
  readonly toasts: string[];
  user: ReturnType<typeof userEvent.setup>;
}

const pathOf = (call: RecordedCall) => decodeURIComponent((call.options?.headers as Record<string, string>)["Zelt-Path"]);

export function openPageViewBench(files: Record<string, string | Uint8Array> = {}): PageViewBench {
  const bridge = installFakeBridge();
  signIn();
  forgetStagedMathJax();
  const written = new Map<string, string>();
  bridge
    .on("plugin:path|resolve_directory", () => DATA)
    .on("plugin:path|join", ({ paths }: { paths: string[] }) => paths.join("/"))
    .on("plugin:fs|mkdir", () => null)
    .on("plugin:fs|read_text_file", ({ path }: { path: string }) => {
      if (!written.has(path)) throw `failed to open file at path: ${path}`;
      return written.get(path);
    })
    .on("plugin:fs|write_text_file", (_a: unknown, call: RecordedCall) => {
      written.set(pathOf(call), new TextDecoder().decode(call.raw as Uint8Array));
      return null;
    })
    .on("plugin:shell|open", () => null)
    .on("file_open_native", () => null)
    .on("doc_read_units", () => ({ total_units: 2, units: [] }))
    .on("render_doc_image", () => ({ data_base64: "iVBORw0KGgo=", media_type: "image/png" }));
  const ws = new ScriptedWorkspace(bridge).put(files);
  vi.stubGlobal("fetch", vi.fn(async () => new Response(BUNDLE, { status: 200 })));
  if (!URL.createObjectURL) URL.createObjectURL = () => "blob:picture";
  if (!URL.revokeObjectURL) URL.revokeObjectURL = () => {};
  registerFileViews();
  clearToasts();
  return {
    bridge,
    ws,
    written,
    user: userEvent.setup(),
    get toasts() {
      return shown.map((t) => `${t.kind}: ${t.text}`);
    },
  };
}

export function closePageViewBench(): void {
  cleanup();
  queryClient.clear();
  uninstallFakeBridge();
  signOut();
  useTabStore.setState({ tabs: [], activeTabId: null });
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
}

/** The main stage, as the frame draws it. */
export function renderStage() {
  return render(
    <QueryClientProvider client={queryClient}>
      <MainView />
    </QueryClientProvider>,
  );
}

/** Opens the workspace file's tab as the explorer does. */
export function openFile(path: string): void {
  act(() => useTabStore.getState().openTab(workspaceTab(path)));
}

/** Lets the bridge's answers and the effects after them run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 12; i++) await act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
}

/** The file's absolute path, as the workspace client builds it. */
export const absolutePath = (space: string, path: string) => `${WORKSPACE_ROOT}/${space}/${path}`;
