// @vitest-environment jsdom
// The landing after a join: the case or machine opens once it is on this
// computer; until then the landing looks every 5 s, syncs at most once a
// minute (never again after a failure) and gives up after 330 s.
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { PAGE_EVENTS } from "../../../foundation/shell";
import { useLandingStore } from "../../../foundation/stores/landingStore";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { addMe, insertRow, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { LANDING_TEXTS } from "../spaceTexts";
import { addTeam } from "../testing/spaceFixtures";
import { clearToasts, shown, toastTexts } from "../testing/recordedToasts";
import { LANDING_CHECK_MS, LANDING_GIVE_UP_MS, SpaceLanding } from "./SpaceLanding";

vi.mock("sonner", () => import("../testing/recordedToasts"));

const T = "t1";
const CASE = "55555555-5555-4555-8555-555555555555";
let db: Sqlite;
let bridge: FakeBridge;
let stop: () => void;
let syncFails: boolean;

beforeEach(() => {
  vi.useFakeTimers();
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addTeam(db, T, "Etch");
  signIn();
  clearToasts();
  syncFails = false;
  bridge.on("git_sync_now", () => {
    if (syncFails) throw "The repository could not be reached";
    return {};
  });
  useSpaceStore.getState().setCurrentSpace(T, "team");
  stop = SpaceLanding();
});
afterEach(() => {
  stop();
  useLandingStore.setState({ landing: null });
  useTabStore.setState({ tabs: [], activeTabId: null });
  uninstallFakeBridge();
  signOut();
  vi.useRealTimers();
});

const land = (target: { kind: "case"; id: string } | { kind: "machine"; key: string }) =>
  useLandingStore.getState().setLanding({ spaceId: T, target });
const tabs = () => useTabStore.getState().tabs.map((t) => [t.id, t.title]);
const syncs = () => bridge.callsOf("git_sync_now").length;

describe("SpaceLanding", () => {
  it("opens a case that is here, its title cut to 40 characters", async () => {
    insertRow(db, "investigations", { id: CASE, org_id: T, created_by: ME, title: "A".repeat(45) });
    land({ kind: "case", id: CASE });
    await vi.advanceTimersByTimeAsync(0);
    expect(tabs()).toEqual([[`investigation-${CASE}`, `${"A".repeat(40)}...`]]);
    expect(useLandingStore.getState().landing).toBeNull();
    expect(syncs()).toBe(0);
  });

  it("opens the System Index on a machine that is here", async () => {
    insertRow(db, "equipment_registry", { id: "e1", org_id: T, equipment_key: "etch-300", display_name: "Etch 300" });
    const focus = vi.fn();
    window.addEventListener(PAGE_EVENTS.systemIndexFocus, focus);
    land({ kind: "machine", key: "ETCH-300" });
    await vi.advanceTimersByTimeAsync(0);
    window.removeEventListener(PAGE_EVENTS.systemIndexFocus, focus);
    expect(tabs()).toEqual([["system-index", "System Index"]]);
    expect((focus.mock.calls[0]![0] as CustomEvent).detail).toMatchObject({ key: "etch-300" });
  });

  it("waits for a case: looks every 5 s, syncs once a minute, opens it when it arrives", async () => {
    land({ kind: "case", id: CASE });
    await vi.advanceTimersByTimeAsync(0);
    expect(toastTexts()).toEqual([LANDING_TEXTS.caseWaiting]);
    expect(syncs()).toBe(1);
    const looks = () => bridge.callsOf("db_execute").length;
    const before = looks();
    await vi.advanceTimersByTimeAsync(LANDING_CHECK_MS);
    expect(looks()).toBe(before + 1);
    await vi.advanceTimersByTimeAsync(50_000);
    expect(syncs()).toBe(1);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(syncs()).toBe(2);
    insertRow(db, "investigations", { id: CASE, org_id: T, created_by: ME, title: "Chamber leak" });
    await vi.advanceTimersByTimeAsync(LANDING_CHECK_MS);
    expect(tabs()).toEqual([[`investigation-${CASE}`, "Chamber leak"]]);
    expect(shown.at(-1)).toMatchObject({ kind: "dismiss" });
    expect(toastTexts("message")).toEqual([LANDING_TEXTS.caseWaiting]);
  });

  it("stops syncing after the first failure and gives up after 330 s", async () => {
    syncFails = true;
    land({ kind: "machine", key: "etch-300" });
    await vi.advanceTimersByTimeAsync(0);
    expect(toastTexts()).toEqual([LANDING_TEXTS.machineWaiting]);
    await vi.advanceTimersByTimeAsync(LANDING_GIVE_UP_MS - 1000);
    expect(syncs()).toBe(1);
    expect(useLandingStore.getState().landing).not.toBeNull();
    await vi.advanceTimersByTimeAsync(LANDING_CHECK_MS);
    expect(toastTexts()).toEqual([LANDING_TEXTS.machineWaiting, LANDING_TEXTS.machineGaveUp]);
    expect(useLandingStore.getState().landing).toBeNull();
  });

  it("waits only while its space is current: leaving the space ends the wait", async () => {
    land({ kind: "case", id: CASE });
    await vi.advanceTimersByTimeAsync(0);
    useSpaceStore.getState().setCurrentSpace("personal", "personal");
    expect(useLandingStore.getState().landing).toBeNull();
    const looks = bridge.callsOf("db_execute").length;
    await vi.advanceTimersByTimeAsync(LANDING_GIVE_UP_MS);
    expect(bridge.callsOf("db_execute").length).toBe(looks);
    expect(toastTexts()).toEqual([LANDING_TEXTS.caseWaiting]);
  });
});
