// What the document views' tests share: the real database behind the fake
// bridge with the local user signed in, the shell's file services recorded,
// a view drawn under the query cache, and rows written straight in.
import type { Database } from "better-sqlite3";
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, render } from "@testing-library/react";
import type { ReactNode } from "react";
import { vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { resetDataDirCache } from "../../../foundation/shell/start/dataDir";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { useUIStore } from "../../../foundation/stores/uiStore";
import { resetExtractionManagerForTests } from "../../../knowledge/reading/pipeline/extractionManager";
import { addMe, insertDocument, insertRow, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { clearToasts } from "../../spaces/testing/recordedToasts";

// jsdom's files cannot give their bytes as the web view's do.
if (typeof Blob.prototype.arrayBuffer !== "function") {
  Blob.prototype.arrayBuffer = function arrayBuffer(this: Blob): Promise<ArrayBuffer> {
    return new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(reader.result as ArrayBuffer);
      reader.onerror = () => reject(reader.error);
      reader.readAsArrayBuffer(this);
    });
  };
}

export interface DocumentsBench {
  db: Database;
  bridge: FakeBridge;
  /** Paths the shell's file service wrote, in order. */
  written: string[];
}

export function openDocumentsBench(): DocumentsBench {
  const { db, bridge } = installSqlBridge();
  addMe(db);
  signIn();
  resetDataDirCache();
  resetExtractionManagerForTests();
  clearToasts();
  useTabStore.setState({ tabs: [], activeTabId: null });
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  const written: string[] = [];
  bridge
    .on("data_dir", () => "/data")
    .on("plugin:path|join", ({ paths }: { paths: string[] }) => paths.join("/"))
    .on("plugin:fs|mkdir", () => null)
    .on("plugin:fs|write_file", (_a, call) => {
      written.push(decodeURIComponent(String((call.options?.headers as Record<string, string>)["Zelt-Path"])));
      return null;
    })
    .on("sync_find_document_by_hash", () => ({ local: null, remote: [] }))
    .on("file_delete", () => null)
    .on("ai_embed", () => ({ embeddings: [] }));
  return { db, bridge, written };
}

export function closeDocumentsBench(): void {
  cleanup();
  uninstallFakeBridge();
  signOut();
  queryClient.clear();
  useTabStore.setState({ tabs: [], activeTabId: null });
  useUIStore.setState({ pendingSessionId: null, activeSection: "workspace" });
  vi.useRealTimers();
  vi.restoreAllMocks();
}

export function draw(node: ReactNode) {
  return render(<QueryClientProvider client={queryClient}>{node}</QueryClientProvider>);
}

export function addMachine(db: Database, key: string, name: string, extra: Record<string, unknown> = {}, at = "2026-01-01T00:00:00.000Z"): void {
  insertRow(db, "equipment_registry", { id: `m-${key}`, org_id: ME, equipment_key: key, display_name: name, aliases: [], created_at: at, ...extra });
}

export { insertDocument, insertRow, ME };
