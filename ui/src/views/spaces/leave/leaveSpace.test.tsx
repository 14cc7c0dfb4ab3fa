// Leaving a team space: an unconfirmed leave moves the user out and lists the
// space under "No longer yours"; a confirmed one forgets the space here; a
// leave is refused while the assistant answers in that space.
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { addRunningTurn } from "../../../assistant/chat/turns";
import { queryClient } from "../../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { readText, STORAGE_KEYS, writeText } from "../../../foundation/shell";
import { resetSpaceWorkForTests } from "../../../foundation/shell/start/enterSpace";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useSyncStore } from "../../../foundation/stores/syncStore";
import { addMe, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { LEAVE_TEXTS, MENU_TEXTS, REMOVE_DATA_TEXTS, SIGN_IN_FIRST } from "../spaceTexts";
import { SpaceSwitcher } from "../switcher/SpaceSwitcher";
import { useSwitcherStore } from "../switcher/switcherStore";
import { addMember, addTeam } from "../testing/spaceFixtures";
import { leaveSpace } from "./leaveSpace";
import { isLeaving } from "./leavingStore";

vi.mock("sonner", () => import("../testing/recordedToasts"));

const T = "22222222-2222-4222-8222-222222222222";
let db: Sqlite;
let bridge: FakeBridge;
const space = () => useSpaceStore.getState();

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addTeam(db, T, "Etch");
  addMember(db, T, ME, { role: "member" });
  signIn();
  resetSpaceWorkForTests();
  localStorage.clear();
  space().setCurrentSpace(T, "team");
  writeText(STORAGE_KEYS.lastSpace(ME), T);
  writeText(STORAGE_KEYS.invited(T), '["ana"]');
  writeText(STORAGE_KEYS.looked(ME, T), "2026-03-01T00:00:00.000Z");
  useSyncStore.getState().setSyncStatus({ space_id: T, state: "idle" });
  bridge.on("space_former", () => []);
});
afterEach(() => {
  cleanup();
  useSwitcherStore.getState().closeSwitcher();
  uninstallFakeBridge();
  signOut();
  queryClient.clear();
});

/** The native leave: the member row is marked left, and the answer says whether the repository confirmed it. */
function answerLeave(confirmed: boolean) {
  bridge.on("space_leave", ({ args }: { args: { org_id: string } }) => {
    expect(isLeaving(args.org_id)).toBe(true);
    db.prepare("UPDATE space_members SET status = 'removed', left_at = '2026-03-10T00:00:00.000Z' WHERE space_id = ?").run(args.org_id);
    return { space_id: args.org_id, name: "Etch", warnings: ["One note stayed behind."], shared_computer: false, confirmed };
  });
}

describe("leaveSpace", () => {
  it("moves the user to Personal after a leave the repository did not confirm, which is then no longer theirs", async () => {
    answerLeave(false);
    expect(await leaveSpace(T)).toEqual({ ok: true, name: "Etch", warnings: ["One note stayed behind."], unconfirmed: true });
    expect([space().orgId, space().spaceKind, isLeaving()]).toEqual([ME, "personal", false]);
    // The leave may still come back: what the window keeps of the space stays until it settles.
    expect(readText(STORAGE_KEYS.invited(T))).toBe('["ana"]');

    bridge.on("space_former", () => [{ space_id: T, name: "Etch", left: true, left_at: "2026-03-10T00:00:00.000Z", unconfirmed: true }]);
    render(
      <QueryClientProvider client={queryClient}>
        <SpaceSwitcher />
      </QueryClientProvider>,
    );
    fireEvent.click(screen.getByRole("button", { name: MENU_TEXTS.button("Personal") }));
    const former = await screen.findByRole("group", { name: MENU_TEXTS.formerHeading });
    expect(within(former).getByText("Etch")).toBeTruthy();
    expect(screen.queryByRole("menuitemradio", { name: "Etch" })).toBeNull();
    fireEvent.click(within(former).getByText(MENU_TEXTS.removeData));
    expect(screen.getByText(REMOVE_DATA_TEXTS.unconfirmed("Etch"))).toBeTruthy();
  });

  it("forgets the space here after a confirmed leave", async () => {
    answerLeave(true);
    expect(await leaveSpace(T)).toMatchObject({ ok: true, unconfirmed: false });
    expect(space().orgId).toBe(ME);
    expect([STORAGE_KEYS.lastSpace(ME), STORAGE_KEYS.invited(T), STORAGE_KEYS.looked(ME, T)].map(readText)).toEqual([null, null, null]);
    expect(useSyncStore.getState().statuses[T]).toBeUndefined();
  });

  it("refuses while the assistant answers in the space, and without a user", async () => {
    answerLeave(true);
    const remove = addRunningTurn(() => {});
    expect(await leaveSpace(T)).toEqual({ ok: false, reason: LEAVE_TEXTS.stillAnswering });
    remove();
    expect(bridge.callsOf("space_leave")).toHaveLength(0);
    expect(space().orgId).toBe(T);
    signOut();
    expect(await leaveSpace(T)).toEqual({ ok: false, reason: SIGN_IN_FIRST });
  });

  it("answers the command's text when the leave fails, and stays", async () => {
    bridge.on("space_leave", () => {
      throw "The leave did not reach Etch, so you are still in it (no network).";
    });
    expect(await leaveSpace(T)).toEqual({ ok: false, reason: "The leave did not reach Etch, so you are still in it (no network)." });
    expect([space().orgId, isLeaving()]).toEqual([T, false]);
  });
});
