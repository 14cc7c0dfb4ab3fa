// The sync bridge in jsdom on the native database: the sign-in context and the
// status of the space entered, and a "sync-status" that says records changed.
import { act, cleanup, render } from "@testing-library/react";
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import { installSpaceWork, resetSpaceWorkForTests } from "../../foundation/shell/start/enterSpace";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { SYNC_SPACE_DEFAULTS, useSyncStore } from "../../foundation/stores/syncStore";
import { addMe, addSpace, insertRow, ME, signIn, signOut, TEAM } from "../../test/fixtures";
import { installSqlBridge, sentStatements } from "../../test/nativeDb";
import { SyncBridge } from "./SyncBridge";

let db: Sqlite;
let bridge: FakeBridge;
let indexed: string[];

const status = (space: string, more: object = {}) => ({ space_id: space, state: "idle", text: "Up to date", ...more });
const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addSpace(db, TEAM);
  signIn();
  useSyncStore.setState({ ...SYNC_SPACE_DEFAULTS, statuses: {} });
  indexed = [];
  resetSpaceWorkForTests();
  installSpaceWork({ indexWorkspaceNotes: (space) => void indexed.push(space) });
  bridge
    .on("git_sync_set_context", ({ args }) => status(args.org_id ?? "", { state: "off", text: "Sync is off" }))
    .on("git_sync_status_now", ({ args }) => status(args.org_id));
});
afterEach(() => {
  cleanup();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

describe("the sync bridge", () => {
  it("tells the native side who is signed in, and empties the map when the personal space changes", async () => {
    render(<SyncBridge />);
    await flush();
    expect(bridge.callsOf("git_sync_set_context").map((c) => c.args)).toEqual([{ args: { org_id: ME } }]);
    expect(bridge.callsOf("git_sync_status_now").map((c) => c.args)).toEqual([{ args: { org_id: ME } }]);
    useSyncStore.getState().setSyncStatus(status(TEAM, { state: "attention" }));

    act(() => useSpaceStore.getState().setCurrentUser(null));
    await flush();
    expect(bridge.callsOf("git_sync_set_context").at(-1)?.args).toEqual({ args: { org_id: null } });
    expect(useSyncStore.getState().statuses).toEqual({});
  });

  it("asks for the status of each space entered", async () => {
    render(<SyncBridge />);
    await flush();
    act(() => useSpaceStore.getState().setCurrentSpace(TEAM, "team"));
    await flush();
    expect(bridge.callsOf("git_sync_status_now").map((c) => c.args)).toEqual([{ args: { org_id: ME } }, { args: { org_id: TEAM } }]);
    expect(useSyncStore.getState().statuses[TEAM]).toMatchObject({ state: "idle" });
  });

  it("stores each status; one of the current space refreshes the name, one with changes refreshes everything", async () => {
    insertRow(db, "space_members", { space_id: TEAM, user_id: ME, role: "member", status: "active", display_name: "Anna Berg" });
    render(<SyncBridge />);
    await flush();
    act(() => useSpaceStore.getState().setCurrentSpace(TEAM, "team"));
    await flush();
    const invalidated = vi.spyOn(queryClient, "invalidateQueries");
    const heard: unknown[] = [];
    const onChanged = (e: Event) => heard.push((e as CustomEvent).detail);
    window.addEventListener("zelt-sync-changed", onChanged);
    const before = sentStatements(bridge).length;

    bridge.emit("sync-status", status(TEAM, { state: "pending", text: "2 waiting" }));
    await flush();
    expect(useSyncStore.getState().statuses[TEAM]).toMatchObject({ text: "2 waiting" });
    expect(useSpaceStore.getState().currentUser?.name).toBe("Anna Berg");
    expect(invalidated).not.toHaveBeenCalled();
    expect(heard).toEqual([]);

    bridge.emit("sync-status", status(TEAM, { changed: true }));
    await flush();
    expect(invalidated).toHaveBeenCalledWith();
    expect(indexed).toEqual([TEAM]);
    expect(sentStatements(bridge).slice(before).some((s) => /knowledge_indexes/.test(s.sql))).toBe(true);
    expect(heard).toEqual([{ space_id: TEAM }]);
    window.removeEventListener("zelt-sync-changed", onChanged);
  });

  it("logs a failed upkeep after incoming records", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    installSpaceWork({
      indexWorkspaceNotes: () => {
        throw new Error("index busy");
      },
    });
    render(<SyncBridge />);
    await flush();
    bridge.emit("sync-status", status(ME, { changed: true }));
    await flush();
    expect(warn).toHaveBeenCalledWith("[sync] index area upkeep after a pull failed", expect.any(Error));
  });
});
