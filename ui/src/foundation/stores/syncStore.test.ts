// The sync store against the fake bridge: answers for a space left while they
// ran stay out of the view, a run that brought records asks for a reload, and
// one run goes at a time.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../native/fakeBridge";
import type { RepositoryStatus, SyncRunReport } from "../native";
import { useSpaceStore } from "./spaceStore";
import { SYNC_SPACE_DEFAULTS, useSyncStore } from "./syncStore";

const A = "space-a";
const B = "space-b";

function report(changed: boolean): SyncRunReport {
  return {
    mode: "sync",
    started_at: "2026-03-10T12:00:00.000Z",
    fetched: true,
    merged: "none",
    conflicts_resolved: 0,
    import: changed ? ({ changed: true, inserted: 2, rows: [] } as never) : null,
    export: null,
    committed: false,
    commit: null,
    pushed: false,
    pull_recommended: false,
    warnings: [],
    duration_ms: 5,
  };
}

const repository = (remote: string): RepositoryStatus => ({
  config: { remote } as never,
  has_token: true,
  machine: { id: "m1", name: "Bench" },
  machines: [],
});

/** A promise with its resolve handle. */
function later<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

let bridge: FakeBridge;
beforeEach(() => {
  bridge = installFakeBridge();
  useSyncStore.setState({ ...SYNC_SPACE_DEFAULTS, statuses: {} });
  useSpaceStore.getState().setCurrentSpace(A, "team");
  bridge.on("git_sync_status", ({ args }) => repository(`https://git.example.com/${args.org_id}.git`));
});
afterEach(() => {
  uninstallFakeBridge();
  vi.restoreAllMocks();
});

describe("the sync store", () => {
  it("keeps B's view as it was when a run for A finishes after the switch to B", async () => {
    const answer = later<SyncRunReport>();
    bridge.on("git_sync_now", () => answer.promise);
    const run = useSyncStore.getState().syncNow(A);
    expect(useSyncStore.getState()).toMatchObject({ running: true, runningSpace: A, runningMode: "sync" });

    useSpaceStore.getState().setCurrentSpace(B, "team");
    useSyncStore.getState().resetForSpace();
    await useSyncStore.getState().refresh(B);
    const viewOfB = { ...useSyncStore.getState() };

    answer.resolve(report(true));
    expect(await run).toEqual(report(true));
    const after = useSyncStore.getState();
    expect(after.lastCycle).toBe(viewOfB.lastCycle);
    expect(after.lastError).toBe(viewOfB.lastError);
    expect(after.status?.config?.remote).toBe("https://git.example.com/space-b.git");
    expect(after).toMatchObject({ running: false, runningSpace: null, runningMode: null });
  });

  it("sets the reload mark after a run that brought records, and keeps a failure as the last error", async () => {
    bridge.on("git_sync_run", ({ args }) => (args.mode === "pull" ? report(true) : report(false)));
    await useSyncStore.getState().runCycle(A, "fetch");
    expect(useSyncStore.getState().needsReload).toBe(false);
    await useSyncStore.getState().runCycle(A, "pull");
    expect(useSyncStore.getState()).toMatchObject({ needsReload: true, lastCycle: report(true), lastError: null });
    expect(bridge.callsOf("git_sync_run").map((c) => c.args)).toEqual([
      { args: { org_id: A, mode: "fetch" } },
      { args: { org_id: A, mode: "pull" } },
    ]);

    bridge.on("git_sync_run", () => {
      throw "Could not reach the repository";
    });
    await useSyncStore.getState().runCycle(A, "sync");
    expect(useSyncStore.getState().lastError).toBe("Could not reach the repository");
  });

  it("starts no second run while one goes", async () => {
    const answer = later<SyncRunReport>();
    bridge.on("git_sync_now", () => answer.promise).on("git_sync_run", () => report(false));
    const first = useSyncStore.getState().syncNow(A);
    expect(await useSyncStore.getState().syncNow(A)).toBeNull();
    expect(await useSyncStore.getState().runCycle(A, "push")).toBeNull();
    answer.resolve(report(false));
    await first;
    expect(bridge.callsOf("git_sync_now")).toHaveLength(1);
    expect(bridge.callsOf("git_sync_run")).toHaveLength(0);
  });

  it("logs a failed status read and shows it as the last error", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge.on("git_sync_status", () => {
      throw "Status task failed";
    });
    expect(await useSyncStore.getState().refresh(A)).toBeNull();
    expect(warn).toHaveBeenCalledWith("[sync] status read failed", "Status task failed");
    expect(useSyncStore.getState().lastError).toBe("Status task failed");
  });

  it("stores each status under its space and empties the map on request", () => {
    useSyncStore.getState().setSyncStatus({ space_id: A, state: "idle" });
    useSyncStore.getState().setSyncStatus({ space_id: B, state: "attention" });
    useSyncStore.getState().setSyncStatus({ space_id: "", state: "off" });
    expect(Object.keys(useSyncStore.getState().statuses)).toEqual([A, B]);
    useSyncStore.getState().resetStatuses();
    expect(useSyncStore.getState().statuses).toEqual({});
  });

  it("drops a failure kept from Sync now once a later sync of the space succeeded, and only then", async () => {
    bridge.on("git_sync_now", () => {
      throw "A sync is already running";
    });
    useSyncStore.getState().setSyncStatus({ space_id: A, state: "pending", last_sync_at: "2026-03-10T11:00:00.000Z" });
    await useSyncStore.getState().syncNow(A);
    expect(useSyncStore.getState().lastError).toBe("A sync is already running");

    // The same failure told again, and another space's success, change nothing.
    useSyncStore.getState().setSyncStatus({
      space_id: A,
      state: "attention",
      last_sync_at: "2026-03-10T11:00:00.000Z",
      last_error: "A sync is already running",
    });
    useSyncStore.getState().setSyncStatus({ space_id: B, state: "idle", last_sync_at: "2026-03-10T12:05:00.000Z" });
    expect(useSyncStore.getState().lastError).toBe("A sync is already running");

    // The automatic sync went through.
    useSyncStore.getState().setSyncStatus({ space_id: A, state: "idle", last_sync_at: "2026-03-10T12:06:00.000Z" });
    expect(useSyncStore.getState().lastError).toBeNull();
  });
});
