// The switcher's two owner-side forms that change a space itself: renaming a
// team space from its form, and taking a former team space's data off this
// computer after the question that fits how the user came to leave it.
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import type { FormerSpace } from "../../../foundation/native";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { STORAGE_KEYS, writeText } from "../../../foundation/shell";
import { resetSpaceWorkForTests } from "../../../foundation/shell/start/enterSpace";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { addMe, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { FORM_TEXTS, MENU_TEXTS, REMOVE_DATA_TEXTS } from "../spaceTexts";
import { clearToasts, toastTexts } from "../testing/recordedToasts";
import { addMember, addTeam } from "../testing/spaceFixtures";
import { SpaceSwitcher } from "./SpaceSwitcher";
import { useSwitcherStore } from "./switcherStore";

vi.mock("sonner", () => import("../testing/recordedToasts"));

const T = "33333333-3333-4333-8333-333333333333";
const GONE = "44444444-4444-4444-8444-444444444444";
let db: Sqlite;
let bridge: FakeBridge;

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addTeam(db, T, "Etch");
  addMember(db, T, ME, { role: "owner", name: "me" });
  signIn();
  resetSpaceWorkForTests();
  localStorage.clear();
  clearToasts();
  bridge.on("space_former", () => []).on("git_sync_config", () => ({ config: null, has_token: false }));
});
afterEach(() => {
  cleanup();
  useSwitcherStore.getState().closeSwitcher();
  uninstallFakeBridge();
  signOut();
  queryClient.clear();
});

function show() {
  render(
    <QueryClientProvider client={queryClient}>
      <SpaceSwitcher />
    </QueryClientProvider>,
  );
}
async function openMenu(name: string) {
  fireEvent.click(await screen.findByRole("button", { name: MENU_TEXTS.button(name) }));
  return screen.findByRole("menu");
}

describe("renaming a team space", () => {
  beforeEach(() => useSpaceStore.getState().setCurrentSpace(T, "team"));

  it("opens its form filled in and selected, and the space and the switcher carry the new name", async () => {
    show();
    await openMenu("Etch");
    fireEvent.click(await screen.findByText(MENU_TEXTS.rename("Etch")));
    const field = screen.getByLabelText(FORM_TEXTS.renameLabel, { selector: "input" }) as HTMLInputElement;
    expect(field.value).toBe("Etch");
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 4]);
    fireEvent.change(field, { target: { value: "  Etch   bay 2 " } });
    fireEvent.click(screen.getByText(FORM_TEXTS.rename));
    expect(await screen.findByRole("button", { name: MENU_TEXTS.button("Etch bay 2") })).toBeTruthy();
    const row = db.prepare("SELECT name, name_changed_at FROM organizations WHERE id = ?").get(T) as {
      name: string;
      name_changed_at: string;
    };
    expect(row.name).toBe("Etch bay 2");
    expect(row.name_changed_at).toBeTruthy();
    expect(toastTexts("error")).toEqual([]);
  });

  it("shows a refused name as a toast and keeps the old one", async () => {
    show();
    await openMenu("Etch");
    fireEvent.click(await screen.findByText(MENU_TEXTS.rename("Etch")));
    const field = screen.getByLabelText(FORM_TEXTS.renameLabel, { selector: "input" });
    fireEvent.change(field, { target: { value: " Personal " } });
    fireEvent.click(screen.getByText(FORM_TEXTS.rename));
    await waitFor(() => expect(toastTexts("error")).toEqual(['"Personal" is your own space. Give the team space another name.']));
    expect((db.prepare("SELECT name FROM organizations WHERE id = ?").get(T) as { name: string }).name).toBe("Etch");
  });

  it("is not offered to a member who is no owner", async () => {
    db.prepare("UPDATE space_members SET role = 'member' WHERE space_id = ? AND user_id = ?").run(T, ME);
    show();
    await openMenu("Etch");
    await screen.findByText(MENU_TEXTS.members("Etch"));
    expect(screen.queryByText(MENU_TEXTS.rename("Etch"))).toBeNull();
  });
});

describe("removing a former team space's data", () => {
  const former = (facts: Partial<FormerSpace>): FormerSpace => ({
    space_id: GONE,
    name: "Litho",
    left: true,
    left_at: "2026-03-01T09:00:00.000Z",
    unconfirmed: false,
    ...facts,
  });

  it.each([
    ["a leave the repository never confirmed", { unconfirmed: true }, REMOVE_DATA_TEXTS.unconfirmed("Litho")],
    ["a leave", { left: true }, "You left Litho. Remove its data from this computer?"],
    ["a removal by an owner", { left: false, left_at: null }, "You are no longer in Litho. Remove its data from this computer?"],
  ])("asks after %s", async (_case, facts, question) => {
    bridge.on("space_former", () => [former(facts)]);
    show();
    await openMenu("Personal");
    expect(await screen.findByText(MENU_TEXTS.formerHeading)).toBeTruthy();
    fireEvent.click(screen.getByText(MENU_TEXTS.removeData));
    expect(screen.getByText(question)).toBeTruthy();
    expect(screen.getByText(REMOVE_DATA_TEXTS.what)).toBeTruthy();
    fireEvent.click(screen.getByText(MENU_TEXTS.cancel));
    expect(await screen.findByText(MENU_TEXTS.removeData)).toBeTruthy();
    expect(bridge.callsOf("space_remove_data")).toEqual([]);
  });

  it("takes the data off, forgets what this window kept of the space and says so", async () => {
    let removed = false;
    bridge
      .on("space_former", () => (removed ? [] : [former({})]))
      .on("space_remove_data", () => {
        removed = true;
        return { others_leave: null };
      });
    writeText(STORAGE_KEYS.invited(GONE), JSON.stringify(["ana-gh"]));
    writeText(STORAGE_KEYS.looked(ME, GONE), "2026-03-01T09:00:00.000Z");
    writeText(STORAGE_KEYS.lastSpace(ME), GONE);
    show();
    await openMenu("Personal");
    fireEvent.click(await screen.findByText(MENU_TEXTS.removeData));
    fireEvent.click(screen.getByText(REMOVE_DATA_TEXTS.confirm));
    await waitFor(() => expect(toastTexts("success")).toEqual(["Litho's data is off this computer."]));
    expect(bridge.callsOf("space_remove_data").map((c) => c.args)).toEqual([{ args: { org_id: GONE } }]);
    const kept = [STORAGE_KEYS.invited(GONE), STORAGE_KEYS.looked(ME, GONE), STORAGE_KEYS.lastSpace(ME)];
    expect(kept.map((k) => localStorage.getItem(k))).toEqual([null, null, null]);
    await waitFor(() => expect(screen.queryByText(MENU_TEXTS.formerHeading)).toBeNull());
  });

  it("shows the command's text when the removal fails, and keeps the question", async () => {
    bridge.on("space_former", () => [former({})]).on("space_remove_data", () => {
      throw "The space's files are in use. Close them and try again.";
    });
    show();
    await openMenu("Personal");
    fireEvent.click(await screen.findByText(MENU_TEXTS.removeData));
    fireEvent.click(screen.getByText(REMOVE_DATA_TEXTS.confirm));
    await waitFor(() => expect(toastTexts("error")).toEqual(["The space's files are in use. Close them and try again."]));
    expect(screen.getByText(REMOVE_DATA_TEXTS.confirm)).toBeTruthy();
  });
});
