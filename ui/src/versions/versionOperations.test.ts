// @vitest-environment jsdom
// The version operations over the native version commands: what they send,
// what a file's restore brings up to date, and how a version is described.
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../foundation/native/fakeBridge";
import { PAGE_EVENTS } from "../foundation/shell/page/pageEvents";
import { formatDateTime } from "../foundation/data/conventions/ago";
import { describeVersion, listVersions, restoreVersion, snapshotBeforeUserEdit, snapshotRecord, versionContent } from "./versionOperations";

const SPACE = "s1";
let bridge: FakeBridge;

beforeEach(() => {
  bridge = installFakeBridge()
    .on("versions_list", () => [
      { source: "local", id: "v2", time: "2025-03-04T10:30:00.000Z", who: "Ana", reason: "user", size: 120 },
      { source: "sync", id: 7 },
    ])
    .on("versions_content", () => '{"content":"old"}')
    .on("versions_restore", () => null)
    .on("versions_snapshot_record", () => true)
    .on("workspace_index_update", () => null);
});
afterEach(() => uninstallFakeBridge());

describe("version operations", () => {
  it("lists a record's versions, skipping entries it cannot read", async () => {
    expect(await listVersions(SPACE, { kind: "record", table: "kb_nodes", record_id: "n1" })).toEqual([
      { source: "local", id: "v2", time: "2025-03-04T10:30:00.000Z", who: "Ana", reason: "user", size: 120 },
    ]);
    expect(bridge.callsOf("versions_list")[0].args).toEqual({
      args: { org_id: SPACE, kind: "record", table: "kb_nodes", record_id: "n1", path: null },
    });
  });

  it("reads a file's version by its source and id", async () => {
    expect(await versionContent(SPACE, { kind: "file", path: "notes/a.md" }, { source: "sync", id: "abc" })).toBe('{"content":"old"}');
    expect(bridge.callsOf("versions_content")[0].args).toEqual({
      args: { org_id: SPACE, source: "sync", id: "abc", kind: "file", table: null, record_id: null, path: "notes/a.md" },
    });
  });

  it("re-indexes the notes and tells the open views after a file's restore, not after a record's", async () => {
    const heard: unknown[] = [];
    const hear = (e: Event) => heard.push((e as CustomEvent).detail);
    window.addEventListener(PAGE_EVENTS.workspaceFileRestored, hear);
    await restoreVersion(SPACE, { kind: "record", table: "kb_nodes", record_id: "n1" }, { source: "local", id: "v2" });
    expect(bridge.callsOf("workspace_index_update")).toEqual([]);
    await restoreVersion(SPACE, { kind: "file", path: "notes/a.md" }, { source: "local", id: "v2" });
    window.removeEventListener(PAGE_EVENTS.workspaceFileRestored, hear);
    expect(bridge.callsOf("versions_restore")).toHaveLength(2);
    expect(bridge.callsOf("workspace_index_update").map((c) => c.args)).toEqual([{ args: { org_id: SPACE } }]);
    expect(heard).toEqual([{ path: "notes/a.md" }]);
  });

  it("keeps a copy of a record, for the agent unless told otherwise", async () => {
    expect(await snapshotRecord(SPACE, "kb_nodes", "n1")).toBe(true);
    await snapshotRecord(SPACE, "kb_nodes", "n1", "user");
    expect(bridge.callsOf("versions_snapshot_record").map((c) => (c.args as { args: { reason: string } }).args.reason)).toEqual(["agent", "user"]);
  });

  it("keeps a record before the user's edits at most once a minute", async () => {
    await snapshotBeforeUserEdit(SPACE, "kb_nodes", "n9", 1_000);
    await snapshotBeforeUserEdit(SPACE, "kb_nodes", "n9", 50_000);
    await snapshotBeforeUserEdit(SPACE, "kb_nodes", "n8", 50_000);
    await snapshotBeforeUserEdit(SPACE, "kb_nodes", "n9", 61_000);
    expect(bridge.callsOf("versions_snapshot_record").map((c) => (c.args as { args: { record_id: string; reason: string } }).args)).toEqual([
      expect.objectContaining({ record_id: "n9", reason: "user" }),
      expect.objectContaining({ record_id: "n8", reason: "user" }),
      expect.objectContaining({ record_id: "n9", reason: "user" }),
    ]);
  });

  it("describes a version by who made it and when", () => {
    expect(describeVersion({ who: "Ana", time: "2025-03-04T10:30:00.000Z" })).toBe(`Ana, ${formatDateTime("2025-03-04T10:30:00.000Z")}`);
    expect(describeVersion({ who: "", time: "2025-03-04T10:30:00.000Z" })).toBe(formatDateTime("2025-03-04T10:30:00.000Z"));
  });
});
