// Where the sync views name a laptop or a machine they show its name, never
// a machine-made id: laptops named by an id (some computers' host names are
// one) read as "Unnamed laptop" in the panel, on the Sync page and in the
// history, and a file read twice names its machine by its registered name.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { queryClient } from "../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import type { DuplicateGroup, GitConfig, SyncLogRow } from "../../foundation/native";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { SYNC_SPACE_DEFAULTS, useSyncStore } from "../../foundation/stores/syncStore";
import { setSyncBuildSettingsForTests } from "../../sync/buildSettings";
import { insertRow, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { SyncStatusChip } from "./SyncStatusChip";
import { historyText } from "./settings/historyText";
import { ThisLaptop, YourLaptops } from "./settings/LaptopSections";
import * as T from "./syncTexts";
import { configOf, renderWithQueries, repositoryOf, statusOf } from "./testing";

const HERE = { id: "m-here", name: "7f761bc2-c324-4a86-9b53-20a58bb4bf6e" };
const OTHER = { id: "m-other", name: "3c9e1f0a7b2d" };
const NAMED = { id: "m-named", name: "Cleanroom laptop" };
const MACHINE_MADE = /[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}|[0-9a-f]{12}|etch-7/i;

let bridge: FakeBridge;
let config: GitConfig | null;
const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));
const shown = () => document.body.textContent ?? "";

const readTwice: DuplicateGroup = {
  file_hash: "h1",
  name: "Pump manual.pdf",
  docs: [
    { id: "d-old", original_name: "Pump manual.pdf", created_at: "2026-02-01T08:00:00.000Z", equipment_key: "etch-7", nodes: 1, case_refs: 0, reviews: 0 },
    { id: "d-new", original_name: "Pump manual.pdf", created_at: "2026-03-01T08:00:00.000Z", equipment_key: null, nodes: 2, case_refs: 1, reviews: 0 },
  ],
};
const importedFrom = (peer: string): SyncLogRow => ({
  id: "imp-1",
  kind: "import",
  path: "/tmp/b.zip",
  peer_machine: peer,
  created_at: "2026-03-10T09:00:00.000Z",
  report: { inserted: 1, updated: 0 },
});

beforeEach(() => {
  signIn();
  const sql = installSqlBridge();
  bridge = sql.bridge;
  insertRow(sql.db, "equipment_registry", { id: "reg-etch-7", org_id: ME, equipment_key: "etch-7", display_name: "Etch chamber 7" });
  config = configOf({ reset_by: HERE.name });
  bridge
    .on("git_sync_status", () =>
      repositoryOf(config, { machine: HERE, machines: [{ ...HERE, last_export: null }, { ...OTHER, last_export: "2026-03-09T16:30:00.000Z" }, { ...NAMED, last_export: null }] }),
    )
    .on("sync_history", () => [])
    .on("sync_conflicts", () => [])
    .on("kb_duplicates", () => [readTwice])
    .on("kb_merge_plan", () => ({ nodes_removed: 1, case_refs_repointed: 0, links_repointed: 0, reviews_repointed: 0, teaching_repointed: 0, case_refs_dropped: 0, links_dropped: 0, reviews_dropped: 0, teaching_cleared: 0, unmatched: [] }))
    .on("git_sync_github_account", () => ({ login: null }));
  useSyncStore.setState({ ...SYNC_SPACE_DEFAULTS, statuses: {} });
  setSyncBuildSettingsForTests({ githubClientId: "Iv1.0123456789abcdef" });
  useSpaceStore.getState().setCurrentSpace(ME, "personal");
  useSyncStore.getState().setSyncStatus(statusOf(ME));
  queryClient.clear();
});
afterEach(() => {
  cleanup();
  queryClient.clear();
  uninstallFakeBridge();
  signOut();
  setSyncBuildSettingsForTests(null);
});

describe("laptops and machines by name", () => {
  it("in the panel: the laptops, the repository started over, and a file read twice", async () => {
    renderWithQueries(<SyncStatusChip />);
    fireEvent.click(screen.getByTitle(T.CHIP_TIP));
    for (let i = 0; i < 6; i++) await flush();
    expect(shown()).toContain(`${T.UNNAMED_LAPTOP} started the repository over`);
    expect(shown()).toContain("Cleanroom laptop");
    expect(shown()).toContain("Etch chamber 7");
    expect(shown()).toContain("1 node, 0 case references, 0 reviews");
    expect(shown()).not.toMatch(MACHINE_MADE);
  });

  it("on the Sync page and in its history", async () => {
    const repository = repositoryOf(config, { machine: HERE, machines: [{ ...HERE, last_export: null }, { ...OTHER, last_export: "2026-03-09T16:30:00.000Z" }] });
    render(
      <>
        <ThisLaptop machine={HERE} onChanged={() => {}} onError={() => {}} />
        <YourLaptops repository={repository} />
        <p>{historyText(importedFrom(OTHER.name))}</p>
      </>,
    );
    expect(shown()).toContain(`${T.UNNAMED_LAPTOP} (this one)`);
    expect(shown()).toContain(`bundle imported from ${T.UNNAMED_LAPTOP}: 1 added, 0 updated`);
    expect(shown()).not.toMatch(MACHINE_MADE);
    // Renaming starts from an empty field, not from the id.
    fireEvent.click(screen.getByRole("button", { name: "Rename" }));
    expect((screen.getByLabelText("Laptop name") as HTMLInputElement).value).toBe("");
  });
});
