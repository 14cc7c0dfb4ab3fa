// @vitest-environment jsdom
// versions: listing a file's or record's earlier versions and restoring one.
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { PAGE_EVENTS } from "../../../foundation/shell/page/pageEvents";
import { ME, signIn } from "../../../test/fixtures";
import { formatDateTime } from "../../../foundation/data/conventions/ago";
import { openDraft } from "../drafts/draftStore";
import { SESSION, writingBench, type WritingBench } from "../testing/writingBench";

const VERSIONS = [
  { source: "local", id: "v2", time: "2025-03-04T10:30:00.000Z", who: "Ana", reason: "agent", size: 120 },
  { source: "sync", id: "0123456789abcdef0123456789abcdef01234567", time: "2025-03-01T08:00:00Z", who: "Ben", reason: "", size: 90 },
];

let bench: WritingBench;
// The chat runs a listing without a card.
const listing = { preApproved: (call: { arguments: Record<string, unknown> }) => call.arguments.action === "list" };

beforeEach(() => {
  signIn();
  bench = writingBench({ "notes/a.md": "now\n" });
  bench.bridge.on("versions_list", () => VERSIONS).on("versions_restore", () => null);
});
afterEach(() => uninstallFakeBridge());

describe("versions", () => {
  it("lists a file's versions, newest first, with how to restore one", async () => {
    const listed = await bench.call("versions", { action: "list", kind: "file", path: "notes/a.md" }, listing);
    expect(bench.bridge.callsOf("versions_list")[0].args).toEqual({
      args: { org_id: ME, kind: "file", table: null, record_id: null, path: "notes/a.md" },
    });
    expect(listed.data).toEqual({
      versions: [
        { version_id: "v2", source: "local", when: "2025-03-04T10:30:00.000Z", who: "Ana", size: 120 },
        { version_id: VERSIONS[1].id, source: "sync", when: "2025-03-01T08:00:00Z", who: "Ben", size: 90 },
      ],
      note: '2 versions, newest first. To restore one, call again with action "restore", its version_id and its source.',
      status_line: "2 versions",
    });
    bench.bridge.on("versions_list", () => []);
    expect((await bench.call("versions", { action: "list", kind: "record", table: "kb_nodes", record_id: "n1" }, listing)).data).toMatchObject({
      note: "No earlier versions are kept for this yet.",
    });
  });

  it.each([
    [{ action: "list", kind: "file" }, "path is required for a file."],
    [{ action: "list", kind: "record", table: "kb_nodes" }, "table and record_id are required for a record."],
    [{ action: "list", kind: "file", path: "../other/a.md" }, "The path ../other/a.md leads out of the space's workspace folder."],
  ])("refuses %j", async (args, text) => {
    expect(await bench.call("versions", args, listing)).toMatchObject({ success: false, error: text });
    expect(bench.bridge.callsOf("versions_list")).toEqual([]);
  });

  it("refuses a restore of a version that is not listed, restoring nothing", async () => {
    for (const args of [{ version_id: "v9" }, { version_id: "v2", source: "sync" }]) {
      const card = await bench.call("versions", { action: "restore", kind: "file", path: "notes/a.md", ...args });
      expect(await bench.approve(card)).toMatchObject({ success: false, error: "No such version; list first and use a version_id from the list." });
    }
    expect(bench.bridge.callsOf("versions_restore")).toEqual([]);
  });

  it("restores a file behind its card, refreshes the notes index, drops the path's draft and tells the open editor", async () => {
    await bench.call("write_workspace_file", { path: "notes/a.md", content: "draft", more: true });
    const card = await bench.call("versions", { action: "restore", kind: "file", path: "notes/a.md", version_id: "v2" });
    expect(card.confirmation?.preview).toEqual({
      kind: "text",
      title: "Restore an earlier version of notes/a.md",
      body: "The version chosen from the list comes back as a new edit. The current version is kept, so this can be undone from Versions.",
      allowLabel: "Allow for this chat",
    });
    const restored: unknown[] = [];
    const hear = (e: Event) => restored.push((e as CustomEvent).detail);
    window.addEventListener(PAGE_EVENTS.workspaceFileRestored, hear);
    const done = await bench.approve(card);
    window.removeEventListener(PAGE_EVENTS.workspaceFileRestored, hear);

    expect(bench.bridge.callsOf("versions_restore")[0].args).toEqual({
      args: { org_id: ME, source: "local", id: "v2", kind: "file", table: null, record_id: null, path: "notes/a.md" },
    });
    expect(bench.bridge.callsOf("workspace_index_update").map((c) => c.args)).toEqual([{ args: { org_id: ME } }]);
    expect(openDraft({ space: ME, session: SESSION, path: "notes/a.md" })).toBeNull();
    expect(restored).toEqual([{ path: "notes/a.md" }]);
    const when = formatDateTime("2025-03-04T10:30:00.000Z");
    expect(when).toMatch(/2025/);
    expect(done.data).toEqual({
      restored: `Ana, ${when}`,
      note: "The earlier version is back as a new edit; the version it replaced is kept in Versions. Open views may need a moment to refresh.",
      status_line: `Restored Ana, ${when}`,
    });
  });

  it("restores a record by its table and id, leaving the notes index alone", async () => {
    const card = await bench.call("versions", { action: "restore", kind: "record", table: "kb_nodes", record_id: "n1", version_id: VERSIONS[1].id, source: "sync" });
    expect(card.confirmation?.preview?.title).toBe("Restore an earlier version of kb_nodes n1");
    expect((await bench.approve(card)).success).toBe(true);
    expect(bench.bridge.callsOf("versions_restore")[0].args).toMatchObject({ args: { kind: "record", table: "kb_nodes", record_id: "n1", source: "sync", path: null } });
    expect(bench.bridge.callsOf("workspace_index_update")).toEqual([]);
  });
});
