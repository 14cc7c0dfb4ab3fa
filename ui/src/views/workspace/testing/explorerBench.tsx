// What the Workspace section's tests share: the natively prepared database
// and a scripted workspace behind the fake bridge, the user signed in, fake
// timers, the section drawn in a list viewport of fixed size, and the toasts
// it raised (each test file mocks "sonner" with the recorded toasts:
//   vi.mock("sonner", () => import("../spaces/testing/recordedToasts"));
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, render } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Database } from "better-sqlite3";
import type { ReactNode } from "react";
import { VirtuosoMockContext } from "react-virtuoso";
import { vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { resetDataDirCache } from "../../../foundation/shell/start/dataDir";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { useWorkspaceTreeStore } from "../../../foundation/stores/workspaceTreeStore";
import { forgetFileHashes } from "../../../knowledge/intake";
import { addMe, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { ScriptedWorkspace } from "../../../test/scriptedWorkspace";
import { clearToasts, shown } from "../../spaces/testing/recordedToasts";
import { WorkspaceSection } from "../WorkspaceSection";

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

export const VIEWPORT = { viewportHeight: 260, itemHeight: 26 };

export interface ExplorerBench {
  db: Database;
  bridge: FakeBridge;
  ws: ScriptedWorkspace;
  /** Every toast as "kind: text". */
  readonly toasts: string[];
  user: ReturnType<typeof userEvent.setup>;
}

export function openExplorerBench(files: Record<string, string | Uint8Array> = {}): ExplorerBench {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  // The testing library waits a turn of the clock after each user action; it advances fake clocks it recognises by this name.
  (globalThis as { jest?: unknown }).jest = { advanceTimersByTime: (ms: number) => vi.advanceTimersByTime(ms) };
  const { db, bridge } = installSqlBridge();
  addMe(db);
  signIn();
  forgetFileHashes();
  resetDataDirCache();
  bridge
    .on("sync_find_document_by_hash", () => ({ local: null, remote: [] }))
    .on("data_dir", () => "/data")
    .on("plugin:path|join", ({ paths }: { paths: string[] }) => paths.join("/"))
    .on("plugin:fs|mkdir", () => null)
    .on("plugin:fs|write_file", () => null);
  const ws = new ScriptedWorkspace(bridge).put(files);
  clearToasts();
  const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
  return {
    db,
    bridge,
    ws,
    user,
    get toasts() {
      return shown.map((t) => `${t.kind}: ${t.text}`);
    },
  };
}

export function closeExplorerBench(): void {
  cleanup();
  queryClient.clear();
  uninstallFakeBridge();
  signOut();
  useTabStore.setState({ tabs: [], activeTabId: null });
  useWorkspaceTreeStore.setState({ expandedPaths: new Set(), publishedPaths: new Set() });
  vi.restoreAllMocks();
  vi.useRealTimers();
  delete (globalThis as { jest?: unknown }).jest;
}

export function renderInViewport(node: ReactNode) {
  return render(
    <QueryClientProvider client={queryClient}>
      <VirtuosoMockContext.Provider value={VIEWPORT}>{node}</VirtuosoMockContext.Provider>
    </QueryClientProvider>,
  );
}

/** Lets the bridge's answers and the timers up to `ms` run. */
export const settle = async (ms = 0) => {
  for (let i = 0; i < 8; i++) await act(() => vi.advanceTimersByTimeAsync(i === 0 ? ms : 0));
};

export async function showSection(): Promise<void> {
  renderInViewport(<WorkspaceSection />);
  await settle();
}

/** The open tabs as [id, title]. */
export const openTabs = () => useTabStore.getState().tabs.map((t) => [t.id, t.title]);
