// The debounced index update: one per window, 1.5 s after the last change.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { ME, signIn, signOut, TEAM } from "../../test/fixtures";
import { installWorkspaceBridge } from "../../test/workspace";
import { uninstallFakeBridge, type FakeBridge } from "../native/fakeBridge";
import { INDEX_UPDATE_DELAY_MS, wsDelete, wsRename, wsRunCommand, wsWrite, wsWriteBinary } from "./index";

let fake: FakeBridge;
const updates = () => fake.callsOf("workspace_index_update").map((c) => c.args);

beforeEach(() => {
  vi.useFakeTimers();
  fake = installWorkspaceBridge().on("run_command", () => ({ exit_code: 0, log_path: `${ME}/.zelt/runs/r.log` }));
  signIn();
});
afterEach(() => {
  vi.useRealTimers();
  uninstallFakeBridge();
  signOut();
});

describe("the index update", () => {
  it("sends one update naming both files for two notes written within 1.5 s", async () => {
    expect(INDEX_UPDATE_DELAY_MS).toBe(1500);
    await wsWrite("notes/a.md", "a");
    vi.advanceTimersByTime(1000);
    await wsWrite("/notes/b.md", "b");
    vi.advanceTimersByTime(1499);
    expect(updates()).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(updates()).toEqual([{ args: { org_id: ME, paths: ["notes/a.md", "notes/b.md"] } }]);
  });

  it.each([
    ["a.md", true],
    ["a.MARKDOWN", true],
    ["a.txt", true],
    ["a.Html", true],
    ["a.htm", true],
    ["data.csv", false],
    ["paper.pdf", false],
    ["md", false],
  ])("a byte write of %j starts an update: %j", async (path, indexed) => {
    await wsWriteBinary(path, [1]);
    vi.advanceTimersByTime(5_000);
    expect(updates()).toEqual(indexed ? [{ args: { org_id: ME, paths: [path] } }] : []);
  });

  it.each<[string, () => Promise<unknown>]>([
    ["a delete", () => wsDelete("a.md")],
    ["a rename", () => wsRename("a.csv", "b.csv")],
    ["a command", () => wsRunCommand("make", 60, "r")],
  ])("%s updates the whole workspace, without paths, even after a named file", async (_what, change) => {
    await wsWrite("a.md", "a");
    await change();
    vi.advanceTimersByTime(INDEX_UPDATE_DELAY_MS);
    expect(updates()).toEqual([{ args: { org_id: ME } }]);
  });

  it("sends a pending update for another space at once", async () => {
    await wsWrite("a.md", "a");
    await wsWrite("b.md", "b", "user", TEAM);
    expect(updates()).toEqual([{ args: { org_id: ME, paths: ["a.md"] } }]);
    vi.advanceTimersByTime(INDEX_UPDATE_DELAY_MS);
    expect(updates()).toEqual([
      { args: { org_id: ME, paths: ["a.md"] } },
      { args: { org_id: TEAM, paths: ["b.md"] } },
    ]);
  });

  it("ignores a failing update, and the next change starts afresh", async () => {
    fake.on("workspace_index_update", () => {
      throw "Database is locked";
    });
    await wsWrite("a.md", "a");
    vi.advanceTimersByTime(INDEX_UPDATE_DELAY_MS);
    await vi.runAllTimersAsync();
    await wsWrite("b.md", "b");
    vi.advanceTimersByTime(INDEX_UPDATE_DELAY_MS);
    expect(updates()).toEqual([
      { args: { org_id: ME, paths: ["a.md"] } },
      { args: { org_id: ME, paths: ["b.md"] } },
    ]);
  });

  it("is not started by a write that failed", async () => {
    fake.on("ws_write", () => {
      throw "Disk full";
    });
    await expect(wsWrite("a.md", "a")).rejects.toBe("Disk full");
    vi.advanceTimersByTime(INDEX_UPDATE_DELAY_MS);
    expect(updates()).toEqual([]);
  });
});
