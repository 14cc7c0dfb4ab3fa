// The Sync page on the native database (the user's spaces and roles) with the
// sync commands on the fake bridge: automatic sync, the laptop's name, what
// travels, the history, starting over by role, the connection editor and the
// bundles.
import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { queryClient } from "../../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import type { GitConfig, SyncLogRow } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { SYNC_SPACE_DEFAULTS, useSyncStore } from "../../../foundation/stores/syncStore";
import { setSyncBuildSettingsForTests } from "../../../sync/buildSettings";
import { addMe, addSpace, insertRow, ME, signIn, signOut, TEAM } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import * as T from "../syncTexts";
import { configOf, renderWithQueries, repositoryOf, statusOf, THIS_MACHINE } from "../testing";
import { SyncSettings } from "./SyncSettings";

let db: Sqlite;
let bridge: FakeBridge;
let config: GitConfig | null;
let machineName: string;
let history: SyncLogRow[];

const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));
const click = async (name: string, scope: HTMLElement = document.body) => {
  fireEvent.click(within(scope).getByRole("button", { name }));
  await flush();
  await flush();
};
const section = (name: string) => screen.getByRole("region", { name });
const dialog = () => screen.getByRole("alertdialog");

async function openPage(space = ME, role: "owner" | "member" = "owner") {
  if (space !== ME) {
    insertRow(db, "space_members", { space_id: space, user_id: ME, role, status: "active", display_name: "Anna" });
    useSpaceStore.getState().setCurrentSpace(space, "team");
  }
  useSyncStore.getState().setSyncStatus(statusOf(space, { last_sync_at: new Date(Date.now() - 3 * 60_000).toISOString() }));
  renderWithQueries(<SyncSettings />);
  await flush();
  await flush();
}

async function showAdvanced() {
  await click("Show", section("Advanced"));
}

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addSpace(db, TEAM);
  signIn();
  config = configOf();
  machineName = THIS_MACHINE.name;
  history = [];
  bridge
    .on("git_sync_status", () =>
      repositoryOf(config, {
        machine: { id: THIS_MACHINE.id, name: machineName },
        machines: [
          { id: THIS_MACHINE.id, name: machineName, last_export: null },
          { id: "m-2", name: "Field laptop", last_export: new Date(Date.now() - 2 * 3_600_000).toISOString() },
        ],
      }),
    )
    .on("sync_machine", () => ({ id: THIS_MACHINE.id, name: machineName }))
    .on("sync_set_machine_name", ({ args }) => {
      machineName = args.name;
      return { id: THIS_MACHINE.id, name: machineName };
    })
    .on("sync_history", () => history)
    .on("git_sync_set_auto", ({ args }) => statusOf(args.org_id, { auto: args.auto }))
    .on("git_sync_update", ({ args }) => {
      config = args.config;
      return { config, has_token: true };
    })
    .on("git_sync_github_account", () => ({ login: null }));
  useSyncStore.setState({ ...SYNC_SPACE_DEFAULTS, statuses: {} });
  queryClient.clear();
  setSyncBuildSettingsForTests({ githubClientId: "Iv1.0123456789abcdef" });
});
afterEach(() => {
  cleanup();
  uninstallFakeBridge();
  signOut();
  setSyncBuildSettingsForTests(null);
});

describe("the Sync page", () => {
  it("shows the state and turns automatic sync off, storing the answer as the space's status", async () => {
    await openPage();
    expect(screen.queryByText(T.TEAM_SETTINGS_NOTE)).toBeNull();
    expect(screen.getByText(T.SYNC_HINT_CONNECTED)).toBeTruthy();
    expect(screen.getByText("Up to date")).toBeTruthy();
    expect(screen.getByText("Last synced 3 min ago")).toBeTruthy();
    fireEvent.click(screen.getByRole("checkbox", { name: "Automatic" }));
    await flush();
    expect(bridge.callsOf("git_sync_set_auto").map((c) => c.args)).toEqual([{ args: { org_id: ME, auto: false } }]);
    expect(useSyncStore.getState().statuses[ME].auto).toBe(false);
    expect(screen.getByText(T.AUTO_OFF)).toBeTruthy();
  });

  it("renames this laptop, the field held to 60 characters", async () => {
    await openPage();
    const laptop = section("This laptop");
    expect(within(laptop).getByText("Bench laptop")).toBeTruthy();
    await click("Rename", laptop);
    const name = within(laptop).getByLabelText("Laptop name") as HTMLInputElement;
    expect(name.maxLength).toBe(60);
    fireEvent.change(name, { target: { value: "  Cleanroom laptop " } });
    await click("Save", laptop);
    expect(bridge.callsOf("sync_set_machine_name").map((c) => c.args)).toEqual([{ args: { name: "Cleanroom laptop" } }]);
    await flush();
    expect(within(section("This laptop")).getByText("Cleanroom laptop")).toBeTruthy();
    expect(section("Your laptops").textContent).toContain("Cleanroom laptop (this one)");
    expect(section("Your laptops").textContent).toContain("Field laptoplast seen 2 h ago");
  });

  it("saves a change of what travels with the whole configuration and no token", async () => {
    await openPage();
    const before = { ...config! };
    fireEvent.click(within(section("What travels")).getByRole("checkbox", { name: "Chats" }));
    await flush();
    expect(bridge.callsOf("git_sync_update").map((c) => c.args)).toEqual([
      { args: { org_id: ME, config: { ...before, include: { documents: true, chats: false, attachments: true } }, token: null } },
    ]);
  });

  it("lists the history of bundles and runs", async () => {
    history = [
      { id: "1", kind: "export", path: "/tmp/a.zip", peer_machine: null, created_at: "2026-03-10T10:00:00Z", report: { records: 1200, documents: 3, workspace_files: 4 } },
      { id: "2", kind: "import", path: "/tmp/b.zip", peer_machine: "Field laptop", created_at: "2026-03-10T09:00:00Z", report: { inserted: 5, updated: 1 } },
      { id: "3", kind: "import", path: "/tmp/c.zip", peer_machine: null, created_at: "2026-03-10T08:00:00Z", report: { inserted: 0, updated: 0 } },
      { id: "4", kind: "sync", path: null, peer_machine: null, created_at: "2026-03-10T07:00:00Z", report: { ok: true, report: { import: { inserted: 2 }, committed: false } } },
      { id: "5", kind: "sync", path: null, peer_machine: null, created_at: "2026-03-10T06:00:00Z", report: { ok: false, report: { error: "Could not reach the repository" } } },
      { id: "6", kind: "sync", path: null, peer_machine: null, created_at: "2026-03-10T05:00:00Z", report: { ok: false, report: null } },
    ];
    await openPage();
    expect([...section("Recent").querySelectorAll("li > span:first-child")].map((s) => s.textContent)).toEqual([
      "bundle exported: 1,200 items, 3 manuals, 4 notes",
      "bundle imported from Field laptop: 5 added, 1 updated",
      "bundle imported from another laptop: 0 added, 0 updated",
      "2 items added",
      "failed: Could not reach the repository",
      "failed: unknown",
    ]);
  });

  it.each([
    ["the personal space", ME, "owner", T.START_OVER_COPY_PERSONAL, T.START_OVER_HERE_PERSONAL, T.START_OVER_NOTE_PERSONAL],
    ["a team space's owner", TEAM, "owner", T.START_OVER_COPY_TEAM, T.START_OVER_HERE_TEAM, T.START_OVER_NOTE_OWNER],
    ["a team space's member", TEAM, "member", T.START_OVER_COPY_TEAM, null, T.START_OVER_NOTE_MEMBER],
  ] as const)("offers %s its ways to start over", async (_who, space, role, copyQuestion, hereQuestion, note) => {
    bridge
      .on("git_sync_join", () => ({ needs_choice: false, remote: null, local: null, report: { mode: "sync" } }))
      .on("git_sync_start_over", () => ({ mode: "sync", committed: true, pushed: true }))
      .on("sync_conflicts", () => [])
      .on("kb_duplicates", () => []);
    await openPage(space, role);
    if (space === TEAM) expect(screen.getByText(T.TEAM_SETTINGS_NOTE)).toBeTruthy();
    await showAdvanced();
    const startOver = section("Start over");
    expect(within(startOver).getByText(note)).toBeTruthy();

    await click(T.START_OVER_COPY, startOver);
    expect(within(dialog()).getByText(copyQuestion)).toBeTruthy();
    await click("Make it a copy", dialog());
    expect(bridge.callsOf("git_sync_join").map((c) => c.args)).toEqual([{ args: { org_id: space, mode: "mirror" } }]);

    if (!hereQuestion) {
      expect(within(startOver).queryByRole("button", { name: T.START_OVER_HERE })).toBeNull();
      return;
    }
    await click(T.START_OVER_HERE, startOver);
    expect(within(dialog()).getByText(hereQuestion)).toBeTruthy();
    await click("Start over from this laptop", dialog());
    expect(bridge.callsOf("git_sync_start_over").map((c) => c.args)).toEqual([{ args: { org_id: space } }]);
    expect(useSyncStore.getState().lastCycle).toEqual({ mode: "sync", committed: true, pushed: true });
  });

  it("edits the connection, opens it on GitHub, and turns sync off", async () => {
    config = configOf({ remote: "https://github.com/anna/zelt-sync.git", host_kind: "github", username: "anna" });
    bridge
      .on("plugin:shell|open", () => null)
      .on("git_sync_disconnect", () => null)
      .on("git_sync_status_now", ({ args }) => statusOf(args.org_id, { state: "off", text: "Sync is off" }));
    await openPage();
    await showAdvanced();
    const repository = section("Repository");
    await click("Open on GitHub", repository);
    expect(bridge.callsOf("plugin:shell|open").map((c) => c.args)).toEqual([{ path: "https://github.com/anna/zelt-sync" }]);
    expect(within(repository).getByRole("button", { name: "Sign in to GitHub again" })).toBeTruthy();

    const token = within(repository).getByLabelText("Replace the token") as HTMLInputElement;
    expect([token.type, token.autocomplete, token.placeholder]).toEqual(["password", "off", "Leave empty to keep it"]);
    fireEvent.change(within(repository).getByLabelText("Branch"), { target: { value: "  " } });
    fireEvent.change(within(repository).getByLabelText("Repository"), { target: { value: " https://github.com/anna/zelt-notes.git " } });
    await click("Save", repository);
    expect(bridge.callsOf("git_sync_update").at(-1)?.args).toMatchObject({
      args: { config: { remote: "https://github.com/anna/zelt-notes.git", branch: "main" }, token: null },
    });

    fireEvent.change(within(section("Repository")).getByLabelText("Replace the token"), { target: { value: "ghp-new-token" } });
    await click("Save", section("Repository"));
    expect(bridge.callsOf("git_sync_update").at(-1)?.args).toMatchObject({ args: { token: "ghp-new-token" } });
    expect((within(section("Repository")).getByLabelText("Replace the token") as HTMLInputElement).value).toBe("");

    await click("Turn sync off", section("Repository"));
    expect(within(dialog()).getByText(T.TURN_OFF_QUESTION)).toBeTruthy();
    await click("Turn off", dialog());
    expect(bridge.callsOf("git_sync_disconnect").map((c) => c.args)).toEqual([{ args: { org_id: ME } }]);
    expect(useSyncStore.getState().statuses[ME]).toMatchObject({ state: "off" });
  });

  it("says what a blank author becomes, and shows the author the native side saved", async () => {
    config = configOf({ author_name: "Anna", author_email: "anna@example.com" });
    bridge.on("git_sync_update", ({ args }) => {
      config = { ...args.config, author_name: args.config.author_name || "Zelt on Bench laptop", author_email: args.config.author_email || "m-here@sync.example" };
      return { config, has_token: true };
    });
    await openPage();
    await showAdvanced();
    const repository = section("Repository");
    expect(within(repository).queryByText(T.authorNameFill(THIS_MACHINE.name))).toBeNull();
    fireEvent.change(within(repository).getByLabelText("Author name"), { target: { value: "  " } });
    fireEvent.change(within(repository).getByLabelText("Author email"), { target: { value: "" } });
    expect(within(repository).getByText("Left empty, commits are signed “Zelt on Bench laptop”.")).toBeTruthy();
    expect(within(repository).getByText(T.AUTHOR_EMAIL_FILL)).toBeTruthy();

    await click("Save", repository);
    expect(bridge.callsOf("git_sync_update").at(-1)?.args).toMatchObject({ args: { config: { author_name: "", author_email: "" } } });
    const shown = section("Repository");
    expect((within(shown).getByLabelText("Author name") as HTMLInputElement).value).toBe("Zelt on Bench laptop");
    expect((within(shown).getByLabelText("Author email") as HTMLInputElement).value).toBe("m-here@sync.example");
    expect(within(shown).queryByText(T.AUTHOR_EMAIL_FILL)).toBeNull();
  });

  it("shows why the last sync failed with the status, once, until a sync succeeds", async () => {
    const failure = "Could not reach the repository (unexpected http status code: 500).";
    await openPage();
    act(() => useSyncStore.getState().setSyncStatus(statusOf(ME, { state: "offline", text: "Offline, 2 waiting", last_error: failure })));
    act(() => useSyncStore.getState().setLastError(ME, failure));
    await flush();
    expect(screen.getByText("Offline, 2 waiting")).toBeTruthy();
    expect(screen.getAllByText(failure)).toHaveLength(1);

    act(() => useSyncStore.getState().setSyncStatus(statusOf(ME, { last_sync_at: new Date().toISOString() })));
    await flush();
    expect(screen.queryByText(failure)).toBeNull();
  });

  it("exports a bundle where the user chooses and imports one, with what each carried", async () => {
    bridge
      .on("plugin:dialog|save", () => "/home/anna/zelt.zip")
      .on("plugin:dialog|open", () => "/home/anna/field.zip")
      .on("sync_export_bundle", () => ({
        records: 42,
        documents: 2,
        figures: 5,
        attachments: 0,
        workspace_files: 3,
        tombstones: 1,
        bytes: 3 * 1024 * 1024,
        missing_files: ["a.pdf"],
      }))
      .on("sync_import_bundle", () => ({
        bundle: { machine_name: "Field laptop", exported_at: "2026-03-09T16:30:00.000Z" },
        inserted: 7,
        updated: 2,
        unchanged: 30,
        files_present: 2,
        workspace_unchanged: 1,
        kept_local: 0,
        tombstones_applied: 1,
        documents_copied: 1,
        workspace_added: 0,
        workspace_updated: 0,
        workspace_kept_both: 0,
        workspace_removed: 0,
        orphans_dropped: {},
        edits_kept_over_delete: 0,
        merged: 0,
        conflicts: 0,
        dropped_columns: { kb_nodes: ["gloss"] },
        changed: false,
        rows: [],
      }));
    await openPage();
    await showAdvanced();
    const bundle = section("Bundle");
    await click("Export bundle", bundle);
    const save = bridge.callsOf("plugin:dialog|save")[0].args as { options: { defaultPath: string; filters: unknown } };
    expect(save.options.defaultPath).toMatch(/^zelt-bundle-\d{4}-\d{2}-\d{2}-\d{4}\.zip$/);
    expect(save.options.filters).toEqual([{ name: "Zelt bundle", extensions: ["zip"] }]);
    expect(bridge.callsOf("sync_export_bundle").map((c) => c.args)).toEqual([{ args: { org_id: ME, dest_path: "/home/anna/zelt.zip" } }]);
    const written = within(bundle).getByRole("status");
    expect(written.textContent).toContain("Bundle written/home/anna/zelt.zip");
    expect(written.textContent).toContain("Size3.0 MB");
    expect(written.textContent).toContain("Files not found here1");

    await click("Import bundle", bundle);
    expect(bridge.callsOf("sync_import_bundle").map((c) => c.args)).toEqual([{ args: { org_id: ME, src_path: "/home/anna/field.zip" } }]);
    const imported = within(bundle).getByRole("status");
    expect(imported.textContent).toMatch(/^Imported from Field laptop \(exported .*2026.*\)/);
    expect(imported.textContent).toContain("Already up to date33");
    expect(imported.textContent).toContain("Fields from a newer Zelt skipped1");
  });

  it("offers another host under Advanced for a space without a repository", async () => {
    config = null;
    await openPage();
    expect(screen.getByText(T.SETTINGS_NOT_CONNECTED)).toBeTruthy();
    expect(screen.queryByRole("region", { name: "What travels" })).toBeNull();
    await showAdvanced();
    expect(within(section("Somewhere else")).getByText(T.OTHER_HOST_LEAD)).toBeTruthy();
    expect(screen.queryByRole("region", { name: "Start over" })).toBeNull();
  });

  it("leads with a repository's address and a token in a build without GitHub sign-in", async () => {
    setSyncBuildSettingsForTests({ githubClientId: "" });
    config = null;
    await openPage();
    expect(screen.getByText(T.SETTINGS_NOT_CONNECTED_NO_GITHUB)).toBeTruthy();
    expect(screen.queryByText(T.SETTINGS_NOT_CONNECTED)).toBeNull();
    const connect = section(T.CONNECT_REPOSITORY);
    expect(within(connect).getByText(T.REPOSITORY_LEAD)).toBeTruthy();
    expect(within(connect).getByLabelText("Repository URL")).toBeTruthy();
    expect(screen.queryByRole("button", { name: /GitHub/ })).toBeNull();
    await showAdvanced();
    expect(screen.queryByRole("region", { name: "Somewhere else" })).toBeNull();
  });
});
