// sync_repository: the repository's status, its pending changes, and the
// runs, told in the sync views' words and refreshing their state.
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import type { ChangeRow, SyncRunReport } from "../../../foundation/native";
import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { SYNC_SPACE_DEFAULTS, useSyncStore } from "../../../foundation/stores/syncStore";
import { ME, signIn } from "../../../test/fixtures";
import { describeChanges, formatWhen, modePast } from "../../../sync";
import { writingBench, type WritingBench } from "../testing/writingBench";

const CONFIG = {
  remote: "https://github.com/ana/zelt-space.git/",
  transport: "https",
  branch: "main",
  username: "ana",
  author_name: "Ana",
  author_email: "ana@example.com",
  include: { documents: true, chats: false, attachments: true },
  connected_at: "2025-03-01T08:00:00Z",
  host_kind: "github",
};
const row = (id: string): ChangeRow => ({ kind: "A", group: "knowledge", table: "kb_nodes", id, title: id, noun: "node", detail: "", machine: null });

let bench: WritingBench;
let status: Record<string, unknown>;
let report: SyncRunReport;
// The chat runs status, changes, fetch and pull without a card.
const unasked = { preApproved: () => true };

beforeEach(() => {
  signIn();
  useSyncStore.setState({ ...SYNC_SPACE_DEFAULTS });
  bench = writingBench();
  status = {
    config: CONFIG,
    has_token: true,
    machine: { id: "m-here", name: "Lab laptop" },
    machines: [
      { id: "m-here", name: "Lab laptop", last_export: "2025-03-04T09:00:00Z" },
      { id: "m-fab", name: "Fab PC", last_export: null },
    ],
    last: { created_at: "2025-03-04T09:00:00Z" },
  };
  report = {
    mode: "sync",
    started_at: "2025-03-04T10:00:00Z",
    fetched: true,
    merged: "fast-forward",
    conflicts_resolved: 0,
    import: { inserted: 2, updated: 1, tombstones_applied: 1, workspace_added: 1, workspace_updated: 0, workspace_removed: 1, conflicts: 0, changed: true, warnings: [] } as unknown as SyncRunReport["import"],
    export: null,
    committed: true,
    commit: "abc",
    pushed: true,
    pull_recommended: false,
    warnings: [],
    duration_ms: 900,
  };
  bench.bridge
    .on("git_sync_status", () => status)
    .on("git_sync_run", () => report)
    .on("git_sync_changes", () => ({
      incoming: { rows: [row("a"), row("b"), row("c")], folded: { kb_links: 2 }, left_out: 0 },
      outgoing: { rows: [], folded: {}, left_out: 0 },
      head: "abc",
      fetched_at: "2025-03-04T09:30:00Z",
    }));
});
afterEach(() => uninstallFakeBridge());

describe("sync_repository", () => {
  it("without a repository answers connected false with where to connect one, and runs nothing", async () => {
    status.config = null;
    const answer = await bench.call("sync_repository", { action: "sync" }, unasked);
    expect(answer.data).toEqual({
      connected: false,
      note: "No repository is connected. The user connects one in the sidebar under Sync, with one GitHub sign-in.",
      status_line: "No repository connected",
    });
    expect(bench.bridge.callsOf("git_sync_run")).toEqual([]);
  });

  it("tells the status: the repository without scheme and .git, this machine and the others", async () => {
    const answer = await bench.call("sync_repository", { action: "status" }, unasked);
    expect(answer.data).toMatchObject({
      connected: true,
      repository: "github.com/ana/zelt-space",
      branch: "main",
      machine: "Lab laptop",
      other_machines: ["Fab PC (last sent never)"],
      last_run: formatWhen("2025-03-04T09:00:00Z"),
      started_over_by: null,
      status_line: "github.com/ana/zelt-space, 2 machines",
    });
    status.config = { ...CONFIG, reset_by: "Fab PC" };
    status.last = null;
    expect((await bench.call("sync_repository", { action: "status" }, unasked)).data).toMatchObject({
      started_over_by: "Fab PC",
      last_run: "never",
      note: "Fab PC started the repository over. Sync waits until the user chooses, in the sync card at the bottom bar, whether this laptop becomes a copy of it or adds its own work.",
      status_line: "github.com/ana/zelt-space, started over from Fab PC: the user must choose",
    });
  });

  it("counts the listed and the folded changes, and shows them in the sync view", async () => {
    const answer = await bench.call("sync_repository", { action: "changes" }, unasked);
    expect(answer.data).toMatchObject({ incoming: 5, outgoing: 0, changes: "5 incoming, 0 outgoing", status_line: "5 incoming, 0 outgoing" });
    expect(answer.data).not.toHaveProperty("note");
    expect(useSyncStore.getState().changes?.incoming.rows).toHaveLength(3);
    expect(bench.bridge.callsOf("git_sync_run")).toEqual([]);
    await bench.call("sync_repository", { action: "fetch" }, unasked);
    expect(bench.bridge.callsOf("git_sync_run").map((c) => c.args)).toEqual([{ args: { org_id: ME, mode: "fetch" } }]);
  });

  it("asks for a fetch first when nothing was fetched", async () => {
    bench.bridge.on("git_sync_changes", () => ({ incoming: { rows: [], folded: {}, left_out: 0 }, outgoing: { rows: [row("x")], folded: {}, left_out: 0 }, head: null, fetched_at: null }));
    expect((await bench.call("sync_repository", { action: "changes" }, unasked)).data).toMatchObject({
      as_of: "nothing fetched yet",
      note: "The incoming list needs a fetch first; say fetch to refresh it.",
      changes: "0 incoming, 1 outgoing",
    });
  });

  it("syncs behind its card, counts what came in, marks the views for reload and refreshes the sync view", async () => {
    const card = await bench.call("sync_repository", {});
    expect(card.confirmation?.preview).toEqual({
      kind: "text",
      title: "Sync with the repository",
      body: "Send this machine's work to github.com/ana/zelt-space, and take what the other machines sent.",
      allowLabel: "Allow for this chat",
    });
    const done = await bench.approve(card);
    expect(bench.bridge.callsOf("git_sync_run").map((c) => c.args)).toEqual([{ args: { org_id: ME, mode: "sync" } }]);
    expect(done.data).toMatchObject({
      repository: "github.com/ana/zelt-space",
      action: "sync",
      received: 6,
      sent: true,
      pushed: true,
      conflicts: 0,
      note: "Views already open may still show the old data until Zelt is reloaded.",
    });
    expect((done.data as { summary: string }).summary).toMatch(/^Synced: /);
    const sync = useSyncStore.getState();
    expect(sync).toMatchObject({ needsReload: true, lastCycle: report });
    expect(sync.status).toMatchObject({ config: CONFIG });
    expect(sync.changes?.incoming.rows).toHaveLength(3);
  });

  it("names a push's card, and says to pull or to settle conflicts after a run", async () => {
    const push = await bench.call("sync_repository", { action: "push" });
    expect(push.confirmation?.preview).toMatchObject({
      title: "Push to the repository",
      body: "Send this machine's knowledge, cases, notes and files to github.com/ana/zelt-space.",
    });
    report = { ...report, import: null, pull_recommended: true };
    expect((await bench.approve(push)).data).toMatchObject({ action: "push", received: 0, note: "Another machine had pushed meanwhile; pull to bring their changes in." });
    expect(useSyncStore.getState().needsReload).toBe(false);
    report = { ...report, import: { ...report.import, conflicts: 2, changed: true } as SyncRunReport["import"] };
    expect((await bench.call("sync_repository", { action: "pull" }, unasked)).data).toMatchObject({
      conflicts: 2,
      note: "Records changed on two machines are listed in the Sync section of the sidebar, where the user picks a version.",
    });
  });
});

describe("the sync tool's words", () => {
  it("put each mode in the past and count both directions", () => {
    expect((["fetch", "pull", "push", "sync"] as const).map(modePast)).toEqual(["Fetched", "Pulled", "Pushed", "Synced"]);
    expect(describeChanges(null)).toBe("0 incoming, 0 outgoing");
  });
});
