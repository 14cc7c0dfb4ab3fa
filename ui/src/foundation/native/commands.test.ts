import { readFileSync } from "node:fs";
import { resolve } from "node:path";

import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { Channel } from "./channel";
import * as c from "./commands";
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "./fakeBridge";
import type { GitConfig } from "./syncAnswers";

const config: GitConfig = {
  remote: "https://github.com/team/space.git",
  transport: "https",
  branch: "main",
  username: "me",
  author_name: "Me",
  author_email: "me@example.com",
  include: { documents: true, chats: false, attachments: false },
  connected_at: "2026-01-01T00:00:00Z",
  host_kind: "github",
};

// Every wrapper: its call, the command it names and the arguments it sends.
type Case = [string, () => Promise<unknown>, Record<string, unknown>];
const cases = (channel: Channel): Case[] => [
  // application core
  ["db_execute", () => c.dbExecute("SELECT ?", [1], "all"), { args: { sql: "SELECT ?", params: [1], method: "all" } }],
  ["db_transaction", () => c.dbTransaction([{ sql: "DELETE FROM t", params: [], method: "run" }]),
    { args: { statements: [{ sql: "DELETE FROM t", params: [], method: "run" }] } }],
  ["data_dir", () => c.dataDir(), {}],
  ["local_identity", () => c.localIdentity(), {}],
  ["update_check", () => c.updateCheck(), { feed: null }],
  ["update_check", () => c.updateCheck("https://example.com/latest.json"), { feed: "https://example.com/latest.json" }],
  ["update_install", () => c.updateInstall(), {}],
  ["diagnostics_export", () => c.diagnosticsExport({ dest_path: "/t/d.zip", policy_json: "{}", app_version: "0.3.4" }),
    { args: { dest_path: "/t/d.zip", policy_json: "{}", app_version: "0.3.4", space_id: null } }],
  // record sync engine
  ["sync_machine", () => c.syncMachine(), {}],
  ["sync_set_machine_name", () => c.syncSetMachineName("Lab PC"), { args: { name: "Lab PC" } }],
  ["sync_export_bundle", () => c.syncExportBundle("s1", "/t/b.zip"), { args: { org_id: "s1", dest_path: "/t/b.zip" } }],
  ["sync_import_bundle", () => c.syncImportBundle("s1", "/t/b.zip"), { args: { org_id: "s1", src_path: "/t/b.zip" } }],
  ["sync_conflicts", () => c.syncConflicts("s1"), { args: { org_id: "s1" } }],
  ["sync_resolve_conflict", () => c.syncResolveConflict("k1", "keep_local"), { args: { id: "k1", action: "keep_local" } }],
  ["sync_history", () => c.syncHistory("s1"), { args: { org_id: "s1", limit: null } }],
  ["sync_history", () => c.syncHistory("s1", 5), { args: { org_id: "s1", limit: 5 } }],
  ["sync_news", () => c.syncNews("s1", "2026-01-01T00:00:00Z"), { args: { org_id: "s1", since: "2026-01-01T00:00:00Z" } }],
  ["sync_find_document_by_hash", () => c.syncFindDocumentByHash("abc"), { args: { hash: "abc", org_id: null } }],
  ["deleted_list", () => c.deletedList("s1"), { args: { org_id: "s1" } }],
  ["deleted_restore", () => c.deletedRestore("s1", "kb_nodes", "n1"), { args: { org_id: "s1", table: "kb_nodes", id: "n1" } }],
  // git synchronisation
  ["git_sync_config", () => c.gitSyncConfig("s1"), { args: { org_id: "s1" } }],
  ["git_sync_test", () => c.gitSyncTest({ remote: "https://h/r.git" }),
    { args: { remote: "https://h/r.git", branch: null, username: null, token: null } }],
  ["git_sync_connect", () => c.gitSyncConnect({ org_id: "s1", config }),
    { args: { org_id: "s1", config, token: null, join: null } }],
  ["git_sync_run", () => c.gitSyncRun("s1", "push"), { args: { org_id: "s1", mode: "push" } }],
  ["git_sync_join", () => c.gitSyncJoin("s1", "replace"), { args: { org_id: "s1", mode: "replace" } }],
  ["git_sync_start_over", () => c.gitSyncStartOver("s1"), { args: { org_id: "s1" } }],
  ["git_sync_changes", () => c.gitSyncChanges("s1"), { args: { org_id: "s1" } }],
  ["git_sync_history", () => c.gitSyncHistory("s1"), { args: { org_id: "s1", limit: null } }],
  ["git_sync_commit_changes", () => c.gitSyncCommitChanges("s1", "ab12"), { args: { org_id: "s1", commit: "ab12" } }],
  ["git_sync_change_detail", () => c.gitSyncChangeDetail("s1", "issues", "i1"),
    { args: { org_id: "s1", table: "issues", id: "i1" } }],
  ["git_sync_status", () => c.gitSyncStatus("s1"), { args: { org_id: "s1" } }],
  ["git_sync_update", () => c.gitSyncUpdate("s1", config), { args: { org_id: "s1", config, token: null } }],
  ["git_sync_disconnect", () => c.gitSyncDisconnect("s1"), { args: { org_id: "s1" } }],
  ["git_sync_set_context", () => c.gitSyncSetContext(null), { args: { org_id: null } }],
  ["git_sync_status_now", () => c.gitSyncStatusNow("s1"), { args: { org_id: "s1" } }],
  ["git_sync_now", () => c.gitSyncNow("s1"), { args: { org_id: "s1" } }],
  ["git_sync_set_auto", () => c.gitSyncSetAuto("s1", false), { args: { org_id: "s1", auto: false } }],
  ["git_sync_github_start", () => c.gitSyncGithubStart("cid"), { args: { client_id: "cid" } }],
  ["git_sync_github_poll", () => c.gitSyncGithubPoll("cid", "dc"), { args: { client_id: "cid", device_code: "dc" } }],
  ["git_sync_github_connect", () => c.gitSyncGithubConnect("s1"), { args: { org_id: "s1", repo_name: null, join: null } }],
  ["git_sync_github_relink", () => c.gitSyncGithubRelink("s1"), { args: { org_id: "s1" } }],
  ["git_sync_github_account", () => c.gitSyncGithubAccount(), {}],
  ["git_sync_join_space", () => c.gitSyncJoinSpace({ remote: "https://h/r.git", display_name: "Ana" }),
    { args: { remote: "https://h/r.git", token: null, display_name: "Ana" } }],
  ["git_sync_github_keep_sign_in", () => c.gitSyncGithubKeepSignIn(), {}],
  // team spaces
  ["git_sync_github_invite", () => c.gitSyncGithubInvite("s1", "ana"), { args: { org_id: "s1", login: "ana" } }],
  ["git_sync_github_invitations_sent", () => c.gitSyncGithubInvitationsSent("s1"), { args: { org_id: "s1" } }],
  ["git_sync_github_remove_access", () => c.gitSyncGithubRemoveAccess("s1", "ana"), { args: { org_id: "s1", login: "ana" } }],
  ["git_sync_github_my_invitations", () => c.gitSyncGithubMyInvitations(), {}],
  ["git_sync_github_accept_invitation", () => c.gitSyncGithubAcceptInvitation(77), { args: { id: 77 } }],
  ["git_sync_gitlab_sign_in", () => c.gitSyncGitlabSignIn({ host: "gitlab.com", token: "t" }),
    { args: { host: "gitlab.com", token: "t", need: null, remote: null } }],
  ["git_sync_gitlab_account", () => c.gitSyncGitlabAccount("gitlab.com", "manage"), { args: { host: "gitlab.com", need: "manage" } }],
  ["git_sync_gitlab_connect", () => c.gitSyncGitlabConnect({ org_id: "s1", host: "" }),
    { args: { org_id: "s1", host: "", group: null, join: null } }],
  ["git_sync_gitlab_invite", () => c.gitSyncGitlabInvite("s1", "ana@example.com"), { args: { org_id: "s1", who: "ana@example.com" } }],
  ["git_sync_gitlab_invitations_sent", () => c.gitSyncGitlabInvitationsSent("s1"), { args: { org_id: "s1" } }],
  ["space_share_preview", () => c.spaceSharePreview("etch-1"), { args: { equipment_key: "etch-1", to_space: null } }],
  ["space_share_machine", () => c.spaceShareMachine("t1", "etch-1"), { args: { to_space: "t1", equipment_key: "etch-1" } }],
  ["space_leave", () => c.spaceLeave("t1"), { args: { org_id: "t1" } }],
  ["space_former", () => c.spaceFormer(), {}],
  ["space_remove_data", () => c.spaceRemoveData("t1"), { args: { org_id: "t1" } }],
  // documents and files
  ["doc_read_units", () => c.docReadUnits("/d/a.pdf"), { args: { path: "/d/a.pdf", unit_start: null, unit_end: null } }],
  ["file_extract_text", () => c.fileExtractText("/d/a.pdf"), { args: { path: "/d/a.pdf" } }],
  ["pdf_render_page", () => c.pdfRenderPage("/d/a.pdf", 2), { args: { path: "/d/a.pdf", page: 2, max_width: null } }],
  ["render_doc_image", () => c.renderDocImage("/d/a.pdf", "page:1", 800),
    { args: { path: "/d/a.pdf", image_ref: "page:1", max_width: 800 } }],
  ["file_hash", () => c.fileHash("/d/a.pdf"), { args: { path: "/d/a.pdf" } }],
  ["file_save", () => c.fileSave("a.bin", [0, 255]), { args: { filename: "a.bin", data: [0, 255], subdir: null } }],
  ["file_read", () => c.fileRead("/d/a.bin"), { args: { path: "/d/a.bin" } }],
  ["file_delete", () => c.fileDelete("/d/a.bin"), { args: { path: "/d/a.bin" } }],
  ["file_open_native", () => c.fileOpenNative("/d/a.pdf"), { args: { path: "/d/a.pdf" } }],
  ["export_write_file", () => c.exportWriteFile("/t/x.md", "# x"), { args: { path: "/t/x.md", contents: "# x" } }],
  ["export_write_binary", () => c.exportWriteBinary("/t/x.bin", c.toByteArray(new Uint8Array([1, 2]))),
    { args: { path: "/t/x.bin", data: [1, 2] } }],
  ["export_pdf_native", () => c.exportPdfNative("<p>x</p>", "/t/x.pdf"), { args: { html: "<p>x</p>", path: "/t/x.pdf" } }],
  ["photo_stage_one", () => c.photoStageOne("/p/a.jpg", "/d/photo-staging/x", "p1"),
    { args: { src: "/p/a.jpg", staging_dir: "/d/photo-staging/x", stem: "p1" } }],
  ["photo_assemble", () => c.photoAssemble([{ path: "/s/p1.jpg", rotation: 90 }], "/d/documents/x.pdf"),
    { args: { pages: [{ path: "/s/p1.jpg", rotation: 90 }], output_path: "/d/documents/x.pdf" } }],
  ["photo_cleanup", () => c.photoCleanup("/d/photo-staging/x"), { args: { staging_dir: "/d/photo-staging/x" } }],
  ["attachment_save", () => c.attachmentSave("c1", "a1", "f.png", "AAA="),
    { args: { session_id: "c1", id: "a1", filename: "f.png", data_base64: "AAA=" } }],
  ["attachment_register", () => c.attachmentRegister("c1", "a1", "f.png"), { args: { session_id: "c1", id: "a1", filename: "f.png" } }],
  ["attachment_read_base64", () => c.attachmentReadBase64("c1", "a1", "f.png"),
    { args: { session_id: "c1", id: "a1", filename: "f.png" } }],
  ["attachment_read_relative", () => c.attachmentReadRelative("c1", "a1", "images/p.png"),
    { args: { session_id: "c1", id: "a1", relative_path: "images/p.png" } }],
  ["attachment_extract", () => c.attachmentExtract("c1", "a1", "f.pdf"), { args: { session_id: "c1", id: "a1", filename: "f.pdf" } }],
  ["attachment_delete", () => c.attachmentDelete("c1", "a1"), { args: { session_id: "c1", id: "a1" } }],
  // local AI
  ["ai_embed", () => c.aiEmbed(["a", "b"]), { args: { texts: ["a", "b"] } }],
  ["ai_model_folders", () => c.aiModelFolders(), {}],
  ["ai_open_model_folder", () => c.aiOpenModelFolder(), {}],
  ["embeddings_backfill", () => c.embeddingsBackfill(), { args: { limit: null } }],
  ["vector_search", () => c.vectorSearch([0.5, 1], "s1"), { args: { query_embedding: [0.5, 1], limit: null, org_id: "s1" } }],
  ["similar_nodes", () => c.similarNodes("n1"), { args: { node_id: "n1", limit: null, min_score: null } }],
  ["merge_kb_nodes", () => c.mergeKbNodes("n1", "n2"), { args: { canonical_id: "n1", duplicate_id: "n2" } }],
  ["kb_duplicates", () => c.kbDuplicates("s1"), { args: { org_id: "s1" } }],
  ["kb_merge_plan", () => c.kbMergePlan("s1", "d1", "d2"), { args: { org_id: "s1", keep: "d1", drop: "d2" } }],
  ["kb_merge_apply", () => c.kbMergeApply("s1", "d1", "d2"), { args: { org_id: "s1", keep: "d1", drop: "d2" } }],
  ["own_model_status", () => c.ownModelStatus(), {}],
  ["own_model_set_config", () => c.ownModelSetConfig({ base_url: "http://127.0.0.1:8080/v1" }),
    { args: { config: { base_url: "http://127.0.0.1:8080/v1" }, key: null } }],
  ["own_model_forget", () => c.ownModelForget(), {}],
  ["own_model_list_models", () => c.ownModelListModels("http://127.0.0.1:8080/v1"),
    { args: { base_url: "http://127.0.0.1:8080/v1", key: null } }],
  ["own_model_stream", () => c.ownModelStream("r1", { stream: true }, channel),
    { args: { request_id: "r1", body: { stream: true } }, onChunk: `__CHANNEL__:${channel.id}` }],
  ["own_model_cancel", () => c.ownModelCancel("r1"), { requestId: "r1" }],
  ["own_model_window", () => c.ownModelWindow(), {}],
  // workspace and version history
  ["ws_list", () => c.wsList("s1/notes"), { args: { path: "s1/notes" } }],
  ["ws_read", () => c.wsRead("s1/a.md"), { args: { path: "s1/a.md", max_bytes: null } }],
  ["ws_write", () => c.wsWrite("s1/a.md", "# a"), { args: { path: "s1/a.md", content: "# a", reason: null } }],
  ["ws_mkdir", () => c.wsMkdir("s1/d"), { args: { path: "s1/d" } }],
  ["ws_delete", () => c.wsDelete("s1/d"), { args: { path: "s1/d" } }],
  ["ws_rename", () => c.wsRename("s1/a.md", "s1/b.md"), { args: { from: "s1/a.md", to: "s1/b.md" } }],
  ["ws_read_binary", () => c.wsReadBinary("s1/x.csv"), { args: { path: "s1/x.csv" } }],
  ["ws_read_binary", () => c.wsReadBinary("s1/x.csv", 1000), { args: { path: "s1/x.csv", max_bytes: 1000 } }],
  ["ws_write_binary", () => c.wsWriteBinary("s1/x.bin", [7]), { args: { path: "s1/x.bin", data: [7] } }],
  ["ws_search", () => c.wsSearch("pump"), { args: { query: "pump" } }],
  ["ws_grep", () => c.wsGrep("pump"), { args: { query: "pump", limit: null } }],
  ["workspace_search", () => c.workspaceSearch("s1", "pump"), { args: { org_id: "s1", query: "pump", limit: null, offset: null } }],
  ["workspace_index_update", () => c.workspaceIndexUpdate("s1"), { args: { org_id: "s1" } }],
  ["workspace_index_update", () => c.workspaceIndexUpdate("s1", []), { args: { org_id: "s1", paths: [] } }],
  ["versions_list", () => c.versionsList({ org_id: "s1", kind: "file", path: "a.md" }),
    { args: { org_id: "s1", kind: "file", table: null, record_id: null, path: "a.md" } }],
  ["versions_content", () => c.versionsContent({ org_id: "s1", source: "local", id: "v1", kind: "record", table: "issues", record_id: "i1" }),
    { args: { org_id: "s1", source: "local", id: "v1", kind: "record", table: "issues", record_id: "i1", path: null } }],
  ["versions_restore", () => c.versionsRestore({ org_id: "s1", source: "sync", id: "ab", kind: "file", path: "a.md" }),
    { args: { org_id: "s1", source: "sync", id: "ab", kind: "file", table: null, record_id: null, path: "a.md" } }],
  ["versions_snapshot_record", () => c.versionsSnapshotRecord("s1", "issues", "i1"),
    { args: { org_id: "s1", table: "issues", record_id: "i1", reason: null } }],
  // Python runtime and command runner
  ["python_runtime_status", () => c.pythonRuntimeStatus(), {}],
  ["python_runtime_install", () => c.pythonRuntimeInstall(), {}],
  ["python_run", () => c.pythonRun({ code: "print(1)", files: [] }, 30000),
    { job: '{"code":"print(1)","files":[]}', timeoutMs: 30000, ownerId: null }],
  ["python_cancel", () => c.pythonCancel("chat-1"), { ownerId: "chat-1" }],
  ["render_check_run", () => c.renderCheckRun("p.html", "tok", 900, 8000), { fileName: "p.html", token: "tok", width: 900, timeoutMs: 8000 }],
  ["run_command", () => c.runCommand("s1", "ls", "run-1"), { args: { cwd: "s1", command: "ls", timeout_secs: null, run_id: "run-1" } }],
];

// The dispatcher's table, read from its source (the tests run in ui/).
function nativeCommandNames(): string[] {
  const source = readFileSync(resolve(process.cwd(), "../src/command_table/command_table.cpp"), "utf8");
  return [...source.matchAll(/^\s*\{"([a-z0-9_]+)", [TBD],/gm)].map((m) => m[1]);
}

describe("typed command wrappers", () => {
  let fake: FakeBridge;
  let channel: Channel;
  beforeEach(() => {
    fake = installFakeBridge();
    channel = new Channel();
  });
  afterEach(() => uninstallFakeBridge());

  it.each(cases({ id: 0 } as Channel).map(([name], i) => [name, i] as const))("%s (case %i) sends its exact argument shape", async (name, i) => {
    const [, run, expected] = cases(channel)[i];
    fake.on(name, () => "answer");
    await expect(run()).resolves.toBe("answer");
    expect(fake.calls).toHaveLength(1);
    expect(fake.calls[0].cmd).toBe(name);
    // Deep equality on what travels: a missing null or an extra wrapper fails here.
    expect(fake.calls[0].args).toStrictEqual(expected);
  });

  it("covers every command of the native table, and only those", () => {
    const native = nativeCommandNames();
    expect(native).toHaveLength(117);
    const wrapped = new Set(cases(channel).map(([name]) => name));
    expect([...wrapped].sort()).toEqual([...native].sort());
    const exported = Object.values(c).filter((v) => typeof v === "function").length;
    expect(exported).toBe(117 + 1); // and toByteArray
  });

  it("passes rejections on as their text", async () => {
    fake.on("ws_read", () => {
      throw "Not found: s1/a.md";
    });
    await expect(c.wsRead("s1/a.md")).rejects.toBe("Not found: s1/a.md");
    await expect(c.dataDir()).rejects.toBe("Command data_dir not found");
  });
});
