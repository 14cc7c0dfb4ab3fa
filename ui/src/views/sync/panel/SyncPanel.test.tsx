// The chip and its panel against the fake bridge: what a space without a
// repository is offered, a new sign-in in place of a refused one, the spaces
// that no longer sync, the runs and their unfolding, and "Sync now".
import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { queryClient } from "../../../foundation/data";
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import type { GitConfig, SyncLogRow, SyncStatus } from "../../../foundation/native";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { SYNC_SPACE_DEFAULTS, useSyncStore } from "../../../foundation/stores/syncStore";
import { setSyncBuildSettingsForTests } from "../../../sync/buildSettings";
import { ME, signIn, signOut, TEAM } from "../../../test/fixtures";
import { SyncStatusChip } from "../SyncStatusChip";
import * as T from "../syncTexts";
import { configOf, renderWithQueries, repositoryOf, statusOf, THIS_MACHINE } from "../testing";

let bridge: FakeBridge;
let config: GitConfig | null;
let history: SyncLogRow[];

const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));
const text = () => document.querySelector(".sync-panel")?.textContent ?? "";
/** A history row's button, by the words it starts with. */
const runButton = (words: string) =>
  [...screen.getByRole("region", { name: "Recent" }).querySelectorAll("button")].find((b) => b.textContent?.startsWith(words)) as HTMLElement;

function enter(space: string, status: Partial<SyncStatus> = {}) {
  useSpaceStore.getState().setCurrentSpace(space, space === ME ? "personal" : "team");
  useSyncStore.getState().setSyncStatus(statusOf(space, status));
}

async function openPanel() {
  renderWithQueries(<SyncStatusChip />);
  fireEvent.click(screen.getByTitle(T.CHIP_TIP));
  await flush();
  await flush();
}

beforeEach(() => {
  signIn();
  config = null;
  history = [];
  bridge = installFakeBridge();
  bridge
    .on("git_sync_status", () => repositoryOf(config, { machines: [{ ...THIS_MACHINE, last_export: null }] }))
    .on("sync_history", () => history)
    .on("sync_conflicts", () => [])
    .on("kb_duplicates", () => [])
    .on("git_sync_github_account", () => ({ login: null }));
  useSyncStore.setState({ ...SYNC_SPACE_DEFAULTS, statuses: {} });
  setSyncBuildSettingsForTests({ githubClientId: "Iv1.0123456789abcdef" });
  queryClient.clear();
});
afterEach(() => {
  cleanup();
  uninstallFakeBridge();
  signOut();
  setSyncBuildSettingsForTests(null);
  useSettingsStore.setState({ settingsOpen: false });
});

describe("the sync chip", () => {
  it("reads the status of the space and marks another space that needs the user", async () => {
    enter(ME, { state: "off", text: "Sync is off" });
    renderWithQueries(<SyncStatusChip />);
    expect(screen.getByTitle(T.CHIP_TIP).textContent).toBe("Sync is off");
    expect(screen.queryByLabelText(T.OTHER_SPACE_DOT)).toBeNull();

    act(() => {
      useSyncStore.getState().setSyncStatus(statusOf(ME, { state: "idle", last_sync_at: new Date(Date.now() - 5 * 60_000).toISOString() }));
      useSyncStore.getState().setSyncStatus(statusOf(TEAM, { state: "attention", text: "Needs your sign-in" }));
    });
    expect(screen.getByTitle(T.CHIP_TIP).textContent).toBe("Up to date, 5 min ago");
    expect(screen.getByLabelText(T.OTHER_SPACE_DOT)).toBeTruthy();
  });

  it("closes its panel on Escape and on a click outside", async () => {
    enter(ME);
    await openPanel();
    expect(screen.getByRole("dialog", { name: "Sync" })).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("dialog", { name: "Sync" })).toBeNull();
    fireEvent.click(screen.getByTitle(T.CHIP_TIP));
    expect(screen.getByRole("dialog", { name: "Sync" })).toBeTruthy();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("dialog", { name: "Sync" })).toBeNull();
  });

  it("sends the personal space of a build without a client id to the Sync page, with no GitHub sign-in", async () => {
    setSyncBuildSettingsForTests({ githubClientId: "" });
    enter(ME, { state: "off", text: "Sync is off" });
    await openPanel();
    expect(text()).toContain(T.NOT_CONNECTED_PERSONAL_NO_GITHUB);
    expect(text()).not.toContain(T.NOT_CONNECTED_PERSONAL);
    expect(text()).not.toContain(T.GITHUB_TEXTS.connect);
    fireEvent.click(screen.getByRole("button", { name: T.CONNECT_IN_SETTINGS }));
    expect(useSettingsStore.getState()).toMatchObject({ settingsOpen: true, settingsCategory: "sync" });
  });
});

describe("the panel of a space without a repository", () => {
  it("offers a team space GitHub or GitLab, and goes back from the chosen one", async () => {
    enter(TEAM, { state: "off", text: "Sync is off" });
    await openPanel();
    expect(text()).toContain(T.NOT_CONNECTED_TEAM);
    expect(text()).toContain(T.TEAM_HOSTS);
    fireEvent.click(screen.getByRole("button", { name: T.ON_GITLAB }));
    expect(text()).toContain(T.GITLAB_CONNECT_TEXT);
    fireEvent.click(screen.getByRole("button", { name: T.SOMEWHERE_ELSE }));
    fireEvent.click(screen.getByRole("button", { name: T.ON_GITHUB }));
    expect(text()).toContain(T.GITHUB_TEXTS.connect);
  });

  it("takes the personal space straight to the GitHub sign-in", async () => {
    enter(ME, { state: "off", text: "Sync is off" });
    await openPanel();
    expect(text()).toContain(T.NOT_CONNECTED_PERSONAL);
    expect(text()).toContain(T.GITHUB_TEXTS.connect);
    expect(screen.queryByRole("button", { name: T.SET_UP_ELSEWHERE })).toBeNull();
  });

  it("sends a build without a client id to the settings", async () => {
    setSyncBuildSettingsForTests({ githubClientId: "" });
    enter(TEAM, { state: "off", text: "Sync is off" });
    await openPanel();
    expect((screen.getByRole("button", { name: T.ON_GITHUB }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: T.SET_UP_ELSEWHERE }));
    expect(useSettingsStore.getState()).toMatchObject({ settingsOpen: true, settingsCategory: "sync" });
    expect(screen.queryByRole("dialog", { name: "Sync" })).toBeNull();
  });
});

describe("the panel of a connected space", () => {
  const REFUSED = "GitHub rejected the stored sign-in. Sign in again in Settings, under Sync.";

  it("offers a new GitHub sign-in in place of a refused one", async () => {
    config = configOf({ remote: "https://github.com/anna/zelt-sync.git", host_kind: "github" });
    enter(ME, { state: "attention", text: "Needs your sign-in", last_error: REFUSED });
    await openPanel();
    expect(text()).toContain(T.GITHUB_TEXTS.relink);
    expect(text()).not.toContain(REFUSED);
  });

  it("shows the refused sign-in's own sentence where no GitHub sign-in can answer it", async () => {
    setSyncBuildSettingsForTests({ githubClientId: "" });
    config = configOf({ remote: "https://github.com/anna/zelt-sync.git", host_kind: "github" });
    enter(ME, { state: "attention", text: "Needs your sign-in", last_error: REFUSED });
    await openPanel();
    expect(screen.getByRole("alert").textContent).toBe(REFUSED);
  });

  it("offers a new GitLab token for a GitLab repository whose token expired", async () => {
    config = configOf({ remote: "https://gitlab.example.com/team/zelt-team-x.git", host_kind: "gitlab" });
    enter(TEAM, { state: "attention", text: "Needs your sign-in", last_error: "GitLab refused the credentials." });
    await openPanel();
    expect(text()).toContain("gitlab.example.com no longer accepts the stored token: they expire.");
    expect(screen.getByLabelText("A new token for gitlab.example.com")).toBeTruthy();
  });

  it.each([
    ["http://git.example.com/team/zelt.git", "other", false, "Not syncing", T.NOT_SYNCING_HTTP, T.FIX_HTTP],
    ["/srv/share/zelt", "share", false, "Not syncing", T.NOT_SYNCING_SHARE, T.FIX_PERSONAL],
    ["/srv/share/zelt", "share", true, "Joining this space", T.NOT_SYNCING_SHARE, T.FIX_TEAM],
    ["http://git.example.com/team/zelt.git", "other", true, "Joining this space", T.NOT_SYNCING_HTTP, T.FIX_HTTP],
  ])("explains why %s (%s, team %s) no longer syncs", async (remote, hostKind, team, heading, why, fix) => {
    config = configOf({ remote, host_kind: hostKind });
    enter(team ? TEAM : ME);
    await openPanel();
    const section = screen.getByRole("region", { name: heading });
    expect(within(section).getByText(why)).toBeTruthy();
    expect(within(section).getByText(fix)).toBeTruthy();
  });

  it("tells a team how to join its https repository", async () => {
    config = configOf();
    enter(TEAM);
    await openPanel();
    const section = screen.getByRole("region", { name: "Joining this space" });
    expect(within(section).getByText("git.example.com/team/zelt-sync")).toBeTruthy();
    expect(within(section).getByRole("button", { name: "Copy address" })).toBeTruthy();
    expect(within(section).getByText(T.JOIN_HINT)).toBeTruthy();
    expect(screen.getByRole("region", { name: "Computers in this space" }).textContent).toContain("Bench laptopthis one");
  });

  it("tells a space whose changes wait to be sent, and why, in the chip, the panel and its runs", async () => {
    const WAITING =
      "Your latest changes are saved on this computer but have not reached the repository yet; Zelt sends them with the next sync. The last try: Push rejected: refs/heads/main: failed to update ref";
    config = configOf();
    history = [
      {
        id: "run-1",
        kind: "sync",
        path: config.remote,
        peer_machine: null,
        created_at: "2026-03-10T11:00:00.000Z",
        report: {
          mode: "sync",
          ok: true,
          report: {
            committed: true,
            pushed: false,
            commit: "b".repeat(40),
            import: { inserted: 2 },
            export: { records: 3 },
            warnings: ["Push failed; the commit is kept and pushed next time. Push rejected: x Push rejected: y"],
          },
        },
      },
    ];
    bridge.on("git_sync_commit_changes", () => ({ rows: [], folded: {}, left_out: 0 }));
    enter(ME, { state: "pending", text: "Not sent yet", last_sync_at: "2026-03-10T11:00:00.000Z", last_error: WAITING });
    await openPanel();
    expect(screen.getByTitle(T.CHIP_TIP).textContent).toBe("Not sent yet");
    expect(screen.getByRole("alert").textContent).toBe(WAITING);
    expect(document.querySelector(".sync-state-line")?.textContent).toBe("Not sent yet");
    const recent = screen.getByRole("region", { name: "Recent" });
    expect([...recent.querySelectorAll(".sync-run-text")].map((r) => r.textContent)).toEqual([
      "received, not sent: 2 items added; your changes are kept here, not sent yet",
    ]);
    expect(recent.querySelector(".sync-run-text.failed")).toBeTruthy();
  });

  it("shows a run that only wrote bookkeeping as checked, which unfolds to only bookkeeping", async () => {
    config = configOf();
    const commit = "a".repeat(40);
    history = [
      {
        id: "run-1",
        kind: "sync",
        path: config.remote,
        peer_machine: null,
        created_at: "2026-03-10T11:00:00.000Z",
        report: { mode: "sync", ok: true, report: { committed: true, pushed: true, commit, import: null, export: { records: 0 } } },
      },
      { id: "run-2", kind: "sync", path: null, peer_machine: null, created_at: "2026-03-10T10:00:00.000Z", report: { mode: "sync", ok: false, report: { error: "Could not reach the repository" } } },
      { id: "exp-1", kind: "export", path: "/tmp/b.zip", peer_machine: null, created_at: "2026-03-10T09:00:00.000Z", report: { records: 3 } },
    ];
    bridge.on("git_sync_commit_changes", () => ({ rows: [], folded: { kb_embeddings: 3 }, left_out: 0 }));
    enter(ME, { last_sync_at: "2026-03-10T11:00:00.000Z" });
    await openPanel();
    const recent = screen.getByRole("region", { name: "Recent" });
    expect([...recent.querySelectorAll(".sync-run-text")].map((r) => r.textContent)).toEqual([
      "checked: nothing new",
      "failed: Could not reach the repository",
    ]);
    fireEvent.click(runButton("checked: nothing new"));
    await flush();
    expect(within(recent).getByText(T.ONLY_BOOKKEEPING)).toBeTruthy();
    expect(bridge.callsOf("git_sync_commit_changes").map((c) => c.args)).toEqual([{ args: { org_id: ME, commit } }]);
    fireEvent.click(runButton("checked: nothing new"));
    fireEvent.click(runButton("checked: nothing new"));
    await flush();
    expect(bridge.callsOf("git_sync_commit_changes")).toHaveLength(1);
  });

  it("unfolds what came in and went out", async () => {
    config = configOf();
    const row = (kind: string, title: string) => ({ kind, group: "knowledge", table: "kb_nodes", id: title, title, noun: "knowledge node", detail: "", machine: null });
    history = [
      {
        id: "run-1",
        kind: "sync",
        path: null,
        peer_machine: null,
        created_at: "2026-03-10T11:00:00.000Z",
        report: {
          mode: "sync",
          ok: true,
          report: { committed: true, pushed: true, commit: "b".repeat(40), import: { inserted: 1, rows: [row("A", "Pump seal")] }, export: { records: 4 } },
        },
      },
    ];
    bridge.on("git_sync_commit_changes", () => ({ rows: [row("U", "Valve"), row("D", "Old note")], folded: {}, left_out: 0 }));
    enter(ME);
    await openPanel();
    fireEvent.click(runButton("received and sent: 1 item added; your changes sent"));
    await flush();
    const recent = screen.getByRole("region", { name: "Recent" });
    expect(within(recent).getByText("Came in")).toBeTruthy();
    expect(within(recent).getByText("Went out")).toBeTruthy();
    expect([...recent.querySelectorAll(".sync-changes li")].map((li) => li.textContent)).toEqual([
      "APump sealknowledge node",
      "UValveknowledge node",
      "DOld noteknowledge node",
    ]);
  });

  it("syncs now, says so while it runs, and starts no second run", async () => {
    config = configOf();
    let finish!: (v: unknown) => void;
    bridge.on("git_sync_now", () => new Promise((r) => (finish = r)));
    enter(ME);
    await openPanel();
    fireEvent.click(screen.getByRole("button", { name: "Sync now" }));
    await flush();
    const busy = screen.getByRole("button", { name: "Syncing" }) as HTMLButtonElement;
    expect(busy.disabled).toBe(true);
    fireEvent.click(busy);
    finish({ mode: "sync", import: null, export: null, committed: false, pushed: false, commit: null });
    await flush();
    expect(screen.getByRole("button", { name: "Sync now" })).toBeTruthy();
    expect(bridge.callsOf("git_sync_now").map((c) => c.args)).toEqual([{ args: { org_id: ME } }]);
  });
});
