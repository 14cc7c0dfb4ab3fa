// @vitest-environment jsdom
// The reactions to membership changes the user did not ask for: a confirmed
// leave, a leave that came back, and a current space that is no longer theirs.
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { readJson, readText, STORAGE_KEYS, writeText } from "../../../foundation/shell";
import { resetSpaceWorkForTests } from "../../../foundation/shell/start/enterSpace";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useSyncStore } from "../../../foundation/stores/syncStore";
import { addMe, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { listUserSpaces, spaceEntryKeys } from "../shared";
import { NOTICE_TEXTS } from "../spaceTexts";
import { addMember, addTeam } from "../testing/spaceFixtures";
import { clearToasts, toastTexts } from "../testing/recordedToasts";
import { checkCurrentMembership, MembershipNotices } from "./MembershipNotices";

vi.mock("sonner", () => import("../testing/recordedToasts"));

const T = "22222222-2222-4222-8222-222222222222";
const OTHER = "33333333-3333-4333-8333-333333333333";
let db: Sqlite;
let bridge: FakeBridge;
let stop: () => void;
const space = () => useSpaceStore.getState();
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addTeam(db, T, "Etch");
  addMember(db, T, ME);
  signIn();
  resetSpaceWorkForTests();
  localStorage.clear();
  clearToasts();
  bridge.on("space_former", () => []);
  space().setCurrentSpace(T, "team");
  for (const person of [ME, OTHER]) {
    writeText(STORAGE_KEYS.lastSpace(person), T);
    writeText(STORAGE_KEYS.looked(person, T), "2026-03-01T00:00:00.000Z");
  }
  writeText(STORAGE_KEYS.invited(T), '["ana"]');
  useSyncStore.getState().setSyncStatus({ space_id: T, state: "idle" });
  stop = MembershipNotices();
});
afterEach(() => {
  stop();
  uninstallFakeBridge();
  signOut();
  queryClient.clear();
  vi.restoreAllMocks();
});

const event = (name: string, person: string, shared = false) =>
  bridge.emit(name, { space_id: T, person, at: "2026-03-10T00:00:00.000Z", shared_computer: shared });

describe("space-left", () => {
  it("for the user: moves them to Personal, refreshes the caches and forgets the space", async () => {
    const refreshed = vi.spyOn(queryClient, "invalidateQueries");
    event("space-left", ME);
    expect([space().orgId, space().spaceKind]).toEqual([ME, "personal"]);
    expect(refreshed).toHaveBeenCalledWith();
    expect([STORAGE_KEYS.lastSpace(ME), STORAGE_KEYS.looked(ME, T), STORAGE_KEYS.invited(T)].map(readText)).toEqual([null, null, null]);
    expect(useSyncStore.getState().statuses[T]).toBeUndefined();
    expect(readText(STORAGE_KEYS.lastSpace(OTHER))).toBe(T);
  });

  it("for another person: only that person's keys go, and the invited logins stay on a shared computer", () => {
    event("space-left", OTHER, true);
    expect(space().orgId).toBe(T);
    expect([STORAGE_KEYS.lastSpace(OTHER), STORAGE_KEYS.looked(OTHER, T)].map(readText)).toEqual([null, null]);
    expect([STORAGE_KEYS.lastSpace(ME), STORAGE_KEYS.invited(T)].map(readText)).toEqual([T, '["ana"]']);
    expect(useSyncStore.getState().statuses[T]).toBeDefined();
  });
});

describe("space-back", () => {
  it("tells the user their leave did not reach the team, with the space's known name", async () => {
    await listUserSpaces(ME).then((spaces) => queryClient.setQueryData(spaceEntryKeys.of(ME), spaces));
    event("space-back", ME);
    expect(toastTexts()).toEqual([NOTICE_TEXTS.leaveBack("Etch")]);
  });

  it("keeps another account's under its key, and tells it when that account signs in", () => {
    event("space-back", OTHER);
    event("space-back", OTHER);
    expect(toastTexts()).toEqual([]);
    expect(readJson(STORAGE_KEYS.leaveBack(OTHER), null)).toEqual([T]);
    signIn(OTHER);
    expect(toastTexts()).toEqual([NOTICE_TEXTS.leaveBack("Etch")]);
    expect(readText(STORAGE_KEYS.leaveBack(OTHER))).toBeNull();
  });
});

describe("a current team space that is no longer the user's", () => {
  it("moves the user to Personal and says the switcher can take its data off", async () => {
    await listUserSpaces(ME).then((spaces) => queryClient.setQueryData(spaceEntryKeys.of(ME), spaces));
    db.prepare("UPDATE space_members SET status = 'removed'").run();
    bridge.on("space_former", () => [{ space_id: T, name: "Etch", left: false, left_at: null, unconfirmed: false }]);
    await checkCurrentMembership();
    expect(space().orgId).toBe(ME);
    expect(toastTexts()).toEqual([NOTICE_TEXTS.noLongerFormer("Etch")]);
  });

  it("notices it from a fresh read of the spaces, and names an unknown space", async () => {
    // A space this window never read the name of (the user's row there is gone).
    space().setCurrentSpace("44444444-4444-4444-8444-444444444444", "team");
    await queryClient.fetchQuery({ queryKey: spaceEntryKeys.of(ME), queryFn: () => listUserSpaces(ME) });
    await settle();
    await settle();
    expect(space().orgId).toBe(ME);
    expect(toastTexts()).toEqual([NOTICE_TEXTS.noLonger(NOTICE_TEXTS.thatTeamSpace)]);
  });

  it("stays while the space is among the user's", async () => {
    await checkCurrentMembership();
    expect(space().orgId).toBe(T);
    expect(toastTexts()).toEqual([]);
  });
});
