// @vitest-environment jsdom
// Switching spaces and returning to the last one at start: each refusal with
// nothing changed, the stop of running answers, and the stored space.
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { addRunningTurn } from "../../../assistant/chat/turns";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { readText, STORAGE_KEYS, writeText } from "../../../foundation/shell";
import { installSpaceWork, resetSpaceWorkForTests } from "../../../foundation/shell/start/enterSpace";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { addMe, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { SIGN_IN_FIRST, SWITCH_TEXTS } from "../spaceTexts";
import { addMember, addTeam } from "../testing/spaceFixtures";
import { RESTORE_LOOKUP_MS, restoreLastSpace } from "./restoreLastSpace";
import { switchSpace, TURN_STOP_WAIT_MS } from "./switchSpace";

const T = "22222222-2222-4222-8222-222222222222";
let db: Sqlite;
let bridge: FakeBridge;
let entered: string[];
const space = () => useSpaceStore.getState();
const openSomeTab = () => useTabStore.getState().openTab({ id: "system-index", type: "system-index", title: "System Index" });

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addTeam(db, T, "Etch");
  addMember(db, T, ME, { role: "member" });
  signIn();
  localStorage.clear();
  resetSpaceWorkForTests();
  entered = [];
  installSpaceWork({ indexWorkspaceNotes: (id) => void entered.push(id) });
  openSomeTab();
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  useTabStore.setState({ tabs: [], activeTabId: null });
  vi.useRealTimers();
});

const unchanged = () => {
  expect(space().orgId).toBe(ME);
  expect(useTabStore.getState().tabs).toHaveLength(1);
  expect(entered).toEqual([]);
  expect(readText(STORAGE_KEYS.lastSpace(ME))).toBeNull();
};

describe("switchSpace", () => {
  it("empties the old space, enters the new one and remembers it", async () => {
    expect(await switchSpace(T)).toEqual({ ok: true });
    expect([space().orgId, space().spaceKind]).toEqual([T, "team"]);
    expect(useTabStore.getState().tabs).toEqual([]);
    expect(entered).toEqual([T]);
    expect(readText(STORAGE_KEYS.lastSpace(ME))).toBe(T);
    expect(await switchSpace(ME)).toEqual({ ok: true });
    expect([space().orgId, space().spaceKind, entered]).toEqual([ME, "personal", [T, ME]]);
    expect(readText(STORAGE_KEYS.lastSpace(ME))).toBeNull();
  });

  it("stops a running answer first", async () => {
    const stop = vi.fn();
    const remove = addRunningTurn(() => {
      stop();
      remove();
    });
    expect(await switchSpace(T)).toEqual({ ok: true });
    expect(stop).toHaveBeenCalledTimes(1);
    expect(space().orgId).toBe(T);
  });

  it("refuses without a user", async () => {
    signOut();
    expect(await switchSpace(T)).toEqual({ ok: false, reason: SIGN_IN_FIRST });
  });

  it("refuses a space that is not the user's", async () => {
    addTeam(db, "t-other", "Litho");
    addMember(db, "t-other", ME, { status: "removed" });
    expect(await switchSpace("t-other")).toEqual({ ok: false, reason: SWITCH_TEXTS.unavailable });
    unchanged();
  });

  it("refuses while a step of the answer will not stop", async () => {
    vi.useFakeTimers();
    const remove = addRunningTurn(() => {});
    const result = switchSpace(T);
    await vi.advanceTimersByTimeAsync(TURN_STOP_WAIT_MS + 100);
    expect(await result).toEqual({ ok: false, reason: SWITCH_TEXTS.finishingStep });
    remove();
    unchanged();
  });

  it("refuses when something else changed the space meanwhile", async () => {
    const result = switchSpace(T);
    // Another view moves the user while the switch reads the spaces.
    space().setCurrentSpace("elsewhere", "team");
    expect(await result).toEqual({ ok: false, reason: SWITCH_TEXTS.changedFirst });
    expect(space().orgId).toBe("elsewhere");
    expect(entered).toEqual([]);
    expect(readText(STORAGE_KEYS.lastSpace(ME))).toBeNull();
  });
});

describe("restoreLastSpace", () => {
  const user = () => space().currentUser!;

  it("makes the stored team space current for the start to enter, and removes the old key", async () => {
    writeText(STORAGE_KEYS.lastSpace(ME), T);
    writeText(STORAGE_KEYS.serverLeaves, "[]");
    await restoreLastSpace(user());
    expect([space().orgId, space().spaceKind]).toEqual([T, "team"]);
    expect(readText(STORAGE_KEYS.serverLeaves)).toBeNull();
  });

  it("does not enter a stored space that is no longer the user's, and forgets it", async () => {
    db.prepare("UPDATE space_members SET status = 'removed'").run();
    writeText(STORAGE_KEYS.lastSpace(ME), T);
    await restoreLastSpace(user());
    expect(space().orgId).toBe(ME);
    expect(readText(STORAGE_KEYS.lastSpace(ME))).toBeNull();
  });

  it("leaves the user in Personal when the look-up takes longer than 3,000 ms", async () => {
    vi.useFakeTimers();
    writeText(STORAGE_KEYS.lastSpace(ME), T);
    let answer: (value: unknown) => void = () => {};
    bridge.on("db_execute", () => new Promise((resolve) => (answer = resolve)));
    const restoring = restoreLastSpace(user());
    await vi.advanceTimersByTimeAsync(RESTORE_LOOKUP_MS + 1);
    await restoring;
    answer({ rows: [[T, "Etch", "member"]] });
    await vi.advanceTimersByTimeAsync(10);
    expect(space().orgId).toBe(ME);
    expect(readText(STORAGE_KEYS.lastSpace(ME))).toBe(T);
  });
});
