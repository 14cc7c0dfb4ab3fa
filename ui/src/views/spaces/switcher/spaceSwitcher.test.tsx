// The space switcher in the sidebar: its menu and keys, the question before a
// switch stops an answer, a new team space entered at once, the members view
// with the owner's changes and the remove dialog, and the menu's closing.
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { addRunningTurn } from "../../../assistant/chat/turns";
import { queryClient } from "../../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { STORAGE_KEYS, writeText } from "../../../foundation/shell";
import { resetSpaceWorkForTests } from "../../../foundation/shell/start/enterSpace";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { addMe, insertRow, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { FORM_TEXTS, MEMBER_TEXTS, MENU_TEXTS, REMOVE_MEMBER_TEXTS, SWITCH_TEXTS } from "../spaceTexts";
import { clearToasts, toastTexts } from "../testing/recordedToasts";
import { addMember, addTeam, memberRow } from "../testing/spaceFixtures";
import { SpaceSwitcher } from "./SpaceSwitcher";
import { useSwitcherStore } from "./switcherStore";

vi.mock("sonner", () => import("../testing/recordedToasts"));

const T = "22222222-2222-4222-8222-222222222222";
let db: Sqlite;
let bridge: FakeBridge;
const space = () => useSpaceStore.getState();

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addTeam(db, T, "Etch");
  addMember(db, T, ME, { role: "owner", name: "me" });
  addMember(db, T, "u-ana", { role: "member", name: "ana", github: "ana-gh" });
  signIn();
  resetSpaceWorkForTests();
  localStorage.clear();
  clearToasts();
  bridge
    .on("space_former", () => [])
    .on("git_sync_config", () => ({ config: { remote: "https://github.com/team/zelt-team-1.git", host_kind: "github" }, has_token: true }))
    .on("git_sync_github_invitations_sent", () => [])
    .on("git_sync_github_remove_access", () => null);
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
async function openMenu(name = "Personal") {
  fireEvent.click(await screen.findByRole("button", { name: MENU_TEXTS.button(name) }));
  return screen.findByRole("menu");
}
const item = (name: string) => screen.getByRole("menuitemradio", { name });

describe("the menu", () => {
  it("lists Personal and the team spaces with the current one checked, and moves with the arrow keys, Home and End", async () => {
    show();
    const menu = await openMenu();
    await waitFor(() => expect(within(menu).getAllByRole("menuitemradio")).toHaveLength(2));
    expect(item("Personal").getAttribute("aria-checked")).toBe("true");
    expect(document.activeElement).toBe(item("Personal"));
    fireEvent.keyDown(menu, { key: "ArrowDown" });
    expect(document.activeElement).toBe(item("Etch"));
    fireEvent.keyDown(menu, { key: "End" });
    expect(document.activeElement?.textContent).toBe(MENU_TEXTS.deleted("Personal"));
    fireEvent.keyDown(menu, { key: "ArrowDown" });
    expect(document.activeElement).toBe(item("Personal"));
    fireEvent.keyDown(menu, { key: "ArrowUp" });
    fireEvent.keyDown(menu, { key: "Home" });
    expect(document.activeElement).toBe(item("Personal"));
    // In Personal there are no members and nothing to rename.
    expect(screen.queryByText(MENU_TEXTS.members("Personal"))).toBeNull();
    expect(screen.queryByText(MENU_TEXTS.rename("Personal"))).toBeNull();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("asks before a switch stops the answer, and Stop and switch stops it and enters the space", async () => {
    const stopped = vi.fn();
    const remove = addRunningTurn(() => {
      stopped();
      remove();
    });
    show();
    await openMenu();
    await waitFor(() => item("Etch"));
    fireEvent.click(item("Etch"));
    expect(screen.getByText(SWITCH_TEXTS.stillAnswering("Etch"))).toBeTruthy();
    expect(space().orgId).toBe(ME);
    expect(stopped).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText(SWITCH_TEXTS.stopAndSwitch));
    await waitFor(() => expect(space().orgId).toBe(T));
    expect(stopped).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("menu")).toBeNull();
    expect(await screen.findByRole("button", { name: MENU_TEXTS.button("Etch") })).toBeTruthy();
  });

  it("Cancel keeps the answer and the space", async () => {
    const remove = addRunningTurn(() => {});
    show();
    await openMenu();
    await waitFor(() => item("Etch"));
    fireEvent.click(item("Etch"));
    fireEvent.click(screen.getByText(MENU_TEXTS.cancel));
    remove();
    expect(space().orgId).toBe(ME);
    expect(screen.getByRole("menu")).toBeTruthy();
  });

  it("makes a new team space and enters it at once; a refused name is a toast", async () => {
    show();
    await openMenu();
    fireEvent.click(screen.getByText(MENU_TEXTS.newTeamSpace));
    const field = screen.getByLabelText(FORM_TEXTS.createLabel, { selector: "input" }) as HTMLInputElement;
    expect(field.placeholder).toBe(FORM_TEXTS.createPlaceholder);
    expect(screen.getByText(FORM_TEXTS.createHint)).toBeTruthy();
    fireEvent.change(field, { target: { value: " personal " } });
    fireEvent.click(screen.getByText(FORM_TEXTS.create));
    await waitFor(() => expect(toastTexts("error")).toEqual(['"Personal" is your own space. Give the team space another name.']));
    fireEvent.change(field, { target: { value: "Litho  bay" } });
    fireEvent.click(screen.getByText(FORM_TEXTS.create));
    await waitFor(() => expect(space().spaceKind).toBe("team"));
    const made = db.prepare("SELECT id FROM organizations WHERE name = 'Litho bay'").get() as { id: string };
    expect(space().orgId).toBe(made.id);
    expect(localStorage.getItem(STORAGE_KEYS.lastSpace(ME))).toBe(made.id);
    expect(await screen.findByRole("button", { name: MENU_TEXTS.button("Litho bay") })).toBeTruthy();
  });

  it("shows a refused switch as an error toast", async () => {
    show();
    await openMenu();
    await waitFor(() => item("Etch"));
    db.prepare("UPDATE space_members SET status = 'removed' WHERE user_id = ?").run(ME);
    fireEvent.click(item("Etch"));
    await waitFor(() => expect(toastTexts("error")).toEqual([SWITCH_TEXTS.unavailable]));
    expect(space().orgId).toBe(ME);
  });
});

describe("the members view", () => {
  beforeEach(() => {
    space().setCurrentSpace(T, "team");
  });

  async function openMembers() {
    show();
    await openMenu("Etch");
    fireEvent.click(await screen.findByText(MENU_TEXTS.members("Etch")));
    await screen.findByText("ana");
  }

  it("lists the members with their roles, and an owner makes another member an owner", async () => {
    await openMembers();
    expect(screen.getByText("me").textContent).toBe("me (you)");
    expect(screen.getByText("ana-gh")).toBeTruthy();
    expect(screen.getByLabelText(MEMBER_TEXTS.leaveLabel)).toBeTruthy();
    fireEvent.click(screen.getByText(MEMBER_TEXTS.makeOwner));
    await waitFor(() => expect(memberRow(db, T, "u-ana")?.role).toBe("owner"));
    expect(await screen.findByText(MEMBER_TEXTS.makeMember)).toBeTruthy();
  });

  it("removes a member, taking back the GitHub access this computer gave, when nothing speaks against it", async () => {
    writeText(STORAGE_KEYS.invited(T), '["ana-gh"]');
    await openMembers();
    fireEvent.click(screen.getByText(MEMBER_TEXTS.remove));
    const dialog = await screen.findByRole("dialog");
    const box = within(dialog).getByRole("checkbox") as HTMLInputElement;
    await waitFor(() => expect(box.checked).toBe(true));
    expect(within(dialog).getByText(REMOVE_MEMBER_TEXTS.github("ana-gh"))).toBeTruthy();
    fireEvent.click(within(dialog).getByText(MEMBER_TEXTS.remove));
    await waitFor(() => expect(bridge.callsOf("git_sync_github_remove_access")).toHaveLength(1));
    expect(bridge.callsOf("git_sync_github_remove_access")[0]!.args).toEqual({ args: { org_id: T, login: "ana-gh" } });
    expect(memberRow(db, T, "u-ana")?.status).toBe("removed");
    // The menu stayed open over the dialog.
    expect(screen.getByText(MENU_TEXTS.members("Etch"))).toBeTruthy();
  });

  it("offers to try the take-back again when GitHub refuses it", async () => {
    writeText(STORAGE_KEYS.invited(T), '["ana-gh"]');
    bridge.on("git_sync_github_remove_access", () => {
      throw "GitHub answered 502";
    });
    await openMembers();
    fireEvent.click(screen.getByText(MEMBER_TEXTS.remove));
    const dialog = await screen.findByRole("dialog");
    await waitFor(() => expect((within(dialog).getByRole("checkbox") as HTMLInputElement).checked).toBe(true));
    fireEvent.click(within(dialog).getByText(MEMBER_TEXTS.remove));
    expect(await screen.findByText(REMOVE_MEMBER_TEXTS.accessFailed("ana", "GitHub answered 502"))).toBeTruthy();
    bridge.on("git_sync_github_remove_access", () => null);
    fireEvent.click(screen.getByText(REMOVE_MEMBER_TEXTS.tryAgain("ana-gh")));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(bridge.callsOf("git_sync_github_remove_access")).toHaveLength(2);
  });

  it("shows a host-kept list with its refresh time, without the owner's changes", async () => {
    db.prepare("UPDATE organizations SET host_members_at = ?, host_members_stale = 1 WHERE id = ?").run(
      new Date(Date.now() - 2 * 3600_000).toISOString(),
      T,
    );
    insertRow(db, "space_host_me", { space_id: T, user_id: ME, login: "me-gh", role: "owner", checked_at: "2026-03-01T00:00:00.000Z" });
    insertRow(db, "space_host_members", { space_id: T, login: "me-gh", display_name: "me", role: "owner" });
    insertRow(db, "space_host_members", { space_id: T, login: "ana-gh", display_name: "ana", role: "member" });
    await openMembers();
    expect(
      screen.getByText(
        `${MEMBER_TEXTS.hostManaged("github.com")} ${MEMBER_TEXTS.refreshed("2 h ago")}${MEMBER_TEXTS.staleList}`,
      ),
    ).toBeTruthy();
    expect(screen.queryByText(MEMBER_TEXTS.makeOwner)).toBeNull();
    expect(screen.queryByText(MEMBER_TEXTS.remove)).toBeNull();
  });

  it("lists the GitHub invitations not accepted yet, and Cancel takes the access back", async () => {
    let open = [{ id: 7, login: "bea-gh", created_at: "" }];
    bridge.on("git_sync_github_invitations_sent", () => open);
    bridge.on("git_sync_github_remove_access", () => {
      open = [];
      return null;
    });
    await openMembers();
    expect(await screen.findByText(MEMBER_TEXTS.invitedHeading)).toBeTruthy();
    fireEvent.click(screen.getByText(MEMBER_TEXTS.cancelInvitation));
    await waitFor(() => expect(screen.queryByText("bea-gh")).toBeNull());
    expect(bridge.callsOf("git_sync_github_remove_access")[0]!.args).toEqual({ args: { org_id: T, login: "bea-gh" } });
  });

  it("tells a member who is no owner who can change the members, with no owner's buttons", async () => {
    db.prepare("UPDATE space_members SET role = 'member' WHERE user_id = ?").run(ME);
    db.prepare("UPDATE space_members SET role = 'owner' WHERE user_id = 'u-ana'").run();
    await openMembers();
    expect(screen.getByText(MEMBER_TEXTS.ownerTools)).toBeTruthy();
    expect(screen.queryByText(MEMBER_TEXTS.remove)).toBeNull();
    expect(bridge.callsOf("git_sync_github_invitations_sent")).toHaveLength(0);
  });

  it("in a GitLab space, says where to take a member's access back and opens the project's members page", async () => {
    db.prepare("UPDATE space_members SET github_login = NULL").run();
    bridge.on("git_sync_config", () => ({ config: { remote: "https://gitlab.example.com/team/zelt-team-1.git", host_kind: "gitlab" }, has_token: true }));
    bridge.on("plugin:shell|open", () => null);
    await openMembers();
    fireEvent.click(screen.getByText(MEMBER_TEXTS.remove));
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText(REMOVE_MEMBER_TEXTS.gitlab)).toBeTruthy();
    expect(within(dialog).queryByRole("checkbox")).toBeNull();
    fireEvent.click(within(dialog).getByText(REMOVE_MEMBER_TEXTS.gitlabPage));
    await waitFor(() =>
      expect(bridge.callsOf("plugin:shell|open")[0]?.args).toEqual({ path: "https://gitlab.example.com/team/zelt-team-1/-/project_members" }),
    );
  });

  it("blocks the leave of the only owner with its explanation", async () => {
    await openMembers();
    fireEvent.click(screen.getByLabelText(MEMBER_TEXTS.leaveLabel));
    expect(screen.getByText("You are the only owner of Etch. Make someone else an owner first, then leave.")).toBeTruthy();
    fireEvent.click(screen.getByText(MENU_TEXTS.back));
    expect(await screen.findByText("ana")).toBeTruthy();
  });

  it("does not close while a leave runs", async () => {
    db.prepare("UPDATE space_members SET role = 'owner' WHERE user_id = 'u-ana'").run();
    let finish: (value: unknown) => void = () => {};
    bridge.on("space_leave", () => new Promise((resolve) => (finish = resolve)));
    await openMembers();
    fireEvent.click(screen.getByLabelText(MEMBER_TEXTS.leaveLabel));
    fireEvent.click(screen.getByText("Leave Etch"));
    expect(await screen.findByText("Leaving")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.mouseDown(document.body);
    expect(screen.getByRole("group", { name: MEMBER_TEXTS.leaveLabel })).toBeTruthy();
    db.prepare("UPDATE space_members SET status = 'removed' WHERE user_id = ?").run(ME);
    await act(async () => finish({ space_id: T, name: "Etch", warnings: [], shared_computer: false, confirmed: true }));
    await waitFor(() => expect(screen.queryByRole("group", { name: MEMBER_TEXTS.leaveLabel })).toBeNull());
    expect(space().orgId).toBe(ME);
    expect(toastTexts("success")).toEqual(["You left Etch."]);
  });
});
