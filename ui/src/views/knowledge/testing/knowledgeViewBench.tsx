// What the knowledge views' tests share: the natively prepared database
// behind the fake bridge with the user signed in, the window's query cache
// and toasts, and the stores emptied after each test.
import { cleanup } from "@testing-library/react";
import type { Database } from "better-sqlite3";

import { queryClient } from "../../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { useGraphStore } from "../../../foundation/stores/graphStore";
import { useTabStore, type Tab } from "../../../foundation/stores/tabStore";
import { addMe, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";

export { renderView, settle, flush, button } from "../../cases/testing/caseViewBench";

export interface KnowledgeViewBench {
  db: Database;
  bridge: FakeBridge;
}

export function openKnowledgeViewBench(): KnowledgeViewBench {
  const { db, bridge } = installSqlBridge();
  addMe(db);
  signIn();
  bridge.on("versions_snapshot_record", () => true).on("users_list", () => []);
  return { db, bridge };
}

export function closeKnowledgeViewBench(): void {
  cleanup();
  queryClient.clear();
  uninstallFakeBridge();
  signOut();
  useTabStore.setState({ tabs: [], activeTabId: null });
  useGraphStore.getState().resetForSpace();
}

/** A tab as the tab store holds it, opened and active. */
export function openedTab(tab: Omit<Tab, "isPreview" | "isDirty">): Tab {
  useTabStore.getState().openTab(tab);
  return useTabStore.getState().tabs.find((t) => t.id === tab.id)!;
}
