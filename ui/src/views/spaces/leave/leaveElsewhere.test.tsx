// The question after the user left a team space on another computer: asked
// once per leave, of the signed-in user only, while this computer still has
// them in the space; "Keep it on this computer" keeps only the answer, "Leave
// here too" runs the leave; a later sync does not ask again.
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import { EVENTS } from "../../../foundation/native";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { resetSpaceWorkForTests } from "../../../foundation/shell/start/enterSpace";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { addMe, insertRow, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { LEAVE_ELSEWHERE_TEXTS } from "../spaceTexts";
import { addMember, addTeam } from "../testing/spaceFixtures";
import { shown } from "../testing/recordedToasts";
import { LeaveElsewhereQuestion } from "./LeaveElsewhereQuestion";
import { openLeaveElsewhere } from "./leaveElsewhere";

vi.mock("sonner", () => import("../testing/recordedToasts"));

const T = "33333333-3333-4333-8333-333333333333";
const LEFT_AT = "2026-03-01T08:00:00.000Z";
let db: Sqlite;
let bridge: FakeBridge;

function leftElsewhere(user = ME, leftAt = LEFT_AT, answered: string | null = null) {
  insertRow(db, "space_leaves_elsewhere", { space_id: T, user_id: user, left_at: leftAt, noticed_at: leftAt, answered_at: answered });
}
const answeredAt = () =>
  (db.prepare("SELECT answered_at FROM space_leaves_elsewhere WHERE space_id = ? AND user_id = ?").get(T, ME) as { answered_at: string | null })
    .answered_at;

function showQuestion() {
  return render(
    <QueryClientProvider client={queryClient}>
      <LeaveElsewhereQuestion />
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addTeam(db, T, "Etch");
  addMember(db, T, ME, { role: "member" });
  signIn();
  resetSpaceWorkForTests();
  shown.length = 0;
  bridge.on("space_former", () => []);
});
afterEach(() => {
  cleanup();
  uninstallFakeBridge();
  signOut();
  queryClient.clear();
});

describe("openLeaveElsewhere", () => {
  it.each([
    ["a leave not yet asked about", () => leftElsewhere(), true],
    ["a leave asked about", () => leftElsewhere(ME, LEFT_AT, "2026-03-01T09:00:00.000Z"), false],
    ["another account's leave", () => leftElsewhere("someone-else"), false],
    [
      "a space left here as well",
      () => {
        leftElsewhere();
        db.prepare("UPDATE space_members SET status = 'removed' WHERE user_id = ?").run(ME);
      },
      false,
    ],
  ])("%s", async (_case, arrange, asks) => {
    arrange();
    expect(await openLeaveElsewhere(ME)).toEqual(asks ? { spaceId: T, name: "Etch", leftAt: LEFT_AT } : null);
  });
});

describe("the question", () => {
  it("keeps the space here and is not asked again at the next sync", async () => {
    leftElsewhere();
    const leaves: unknown[] = [];
    bridge.on("space_leave", (args: unknown) => leaves.push(args));
    showQuestion();
    const dialog = await screen.findByRole("dialog", { name: LEAVE_ELSEWHERE_TEXTS.title("Etch") });
    expect(dialog.textContent).toContain("The team's repository says you left Etch on another computer (");
    expect(dialog.textContent).toContain(LEAVE_ELSEWHERE_TEXTS.once("Etch"));
    fireEvent.click(screen.getByRole("button", { name: LEAVE_ELSEWHERE_TEXTS.keep }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(answeredAt()).not.toBeNull();
    expect(leaves).toEqual([]);

    // The next sync brings the same leave again: it was asked about.
    act(() => bridge.emit(EVENTS.syncStatus, { space_id: T, state: "idle" }));
    await act(async () => {
      await queryClient.refetchQueries();
    });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("leaves here too through the leave of the members view", async () => {
    leftElsewhere();
    bridge.on("space_leave", ({ args }: { args: { org_id: string } }) => {
      db.prepare("UPDATE space_members SET status = 'removed' WHERE space_id = ?").run(args.org_id);
      return { space_id: args.org_id, name: "Etch", warnings: [], shared_computer: false, confirmed: true };
    });
    showQuestion();
    fireEvent.click(await screen.findByRole("button", { name: LEAVE_ELSEWHERE_TEXTS.leave }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(shown.map((t) => [t.kind, t.text])).toEqual([["success", "You left Etch."]]);
    expect(answeredAt()).not.toBeNull();
    expect(useSpaceStore.getState().orgId).toBe(ME);
  });

  it("shows why a leave did not go through, and does not ask again", async () => {
    leftElsewhere();
    bridge.on("space_leave", () => {
      throw new Error("Nothing changed: Zelt could not sync Etch first (offline).");
    });
    showQuestion();
    fireEvent.click(await screen.findByRole("button", { name: LEAVE_ELSEWHERE_TEXTS.leave }));
    expect((await screen.findByRole("alert")).textContent).toBe("Nothing changed: Zelt could not sync Etch first (offline).");
    fireEvent.click(screen.getByRole("button", { name: LEAVE_ELSEWHERE_TEXTS.close }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(answeredAt()).not.toBeNull();
  });
});
