// One typed wrapper per native command. Each builds the command's exact
// argument shape: a record under `args` with snake_case fields (a field the
// command treats as optional is sent as null, except `max_bytes` of
// `ws_read_binary` and `paths` of `workspace_index_update`, which are left out
// when not wanted); no arguments at all for the commands that take none; and
// top-level camelCase keys for the few that take them.
import type { Channel } from "./channel";
import { invoke } from "./invoke";
import type * as S from "./spaceAnswers";
import type * as A from "./syncAnswers";

type Json = unknown;
const orNull = <T>(value: T | undefined | null): T | null => (value === undefined ? null : value);
const call = <T = Json>(name: string, args?: Record<string, unknown>) => invoke<T>(name, args ?? {});
const withArgs = <T = Json>(name: string, args: Record<string, unknown>) => invoke<T>(name, { args });

// ---------------------------------------------------------------- application core

export interface LocalIdentity {
  id: string;
  login: string;
  created_at: string;
}
export type DbMethod = "run" | "all" | "get" | "values";
export interface DbStatement {
  sql: string;
  params: unknown[];
  method: DbMethod;
}
export interface QueryResult {
  rows: unknown[];
}

export const dbExecute = (sql: string, params: unknown[], method: DbMethod) =>
  withArgs<QueryResult>("db_execute", { sql, params, method });
export const dbTransaction = (statements: DbStatement[]) =>
  withArgs<{ results: QueryResult[] }>("db_transaction", { statements });
export const dataDir = () => call<string>("data_dir");
export const localIdentity = () => call<LocalIdentity>("local_identity");
export const updateCheck = (feed?: string | null) => call("update_check", { feed: orNull(feed) });
export const updateInstall = () => call("update_install");
export const diagnosticsExport = (a: { dest_path: string; policy_json: string; app_version: string; space_id?: string | null }) =>
  withArgs<string>("diagnostics_export", { ...a, space_id: orNull(a.space_id) });

// ---------------------------------------------------------------- record sync engine

export const syncMachine = () => call<A.SyncMachine>("sync_machine");
export const syncSetMachineName = (name: string) => withArgs<A.SyncMachine>("sync_set_machine_name", { name });
export const syncExportBundle = (org_id: string, dest_path: string) => withArgs<A.ExportReport>("sync_export_bundle", { org_id, dest_path });
export const syncImportBundle = (org_id: string, src_path: string) => withArgs<A.ImportReport>("sync_import_bundle", { org_id, src_path });
export const syncConflicts = (org_id: string) => withArgs<A.SyncConflict[]>("sync_conflicts", { org_id });
export const syncResolveConflict = (id: string, action: string) => withArgs<null>("sync_resolve_conflict", { id, action });
export const syncHistory = (org_id: string, limit?: number | null) => withArgs<A.SyncLogRow[]>("sync_history", { org_id, limit: orNull(limit) });
export const syncNews = (org_id: string, since: string) => withArgs<S.SyncNews>("sync_news", { org_id, since });
export const syncFindDocumentByHash = (hash: string, org_id?: string | null) =>
  withArgs("sync_find_document_by_hash", { hash, org_id: orNull(org_id) });
export const deletedList = (org_id: string) => withArgs<S.DeletedEntry[]>("deleted_list", { org_id });
export const deletedRestore = (org_id: string, table: string, id: string) =>
  withArgs<S.DeletedRestoreAnswer>("deleted_restore", { org_id, table, id });

// ---------------------------------------------------------------- git synchronisation

export type SyncMode = "fetch" | "pull" | "push" | "sync";

export const gitSyncConfig = (org_id: string) => withArgs<A.ConfigReply>("git_sync_config", { org_id });
export const gitSyncTest = (a: { remote: string; branch?: string | null; username?: string | null; token?: string | null }) =>
  withArgs<A.RepositoryTest>("git_sync_test", { remote: a.remote, branch: orNull(a.branch), username: orNull(a.username), token: orNull(a.token) });
export const gitSyncConnect = (a: { org_id: string; config: A.GitConfig; token?: string | null; join?: string | null }) =>
  withArgs<A.FirstSyncResult>("git_sync_connect", { org_id: a.org_id, config: a.config, token: orNull(a.token), join: orNull(a.join) });
export const gitSyncRun = (org_id: string, mode: SyncMode) => withArgs<A.SyncRunReport>("git_sync_run", { org_id, mode });
export const gitSyncJoin = (org_id: string, mode: string) => withArgs<A.FirstSyncResult>("git_sync_join", { org_id, mode });
export const gitSyncStartOver = (org_id: string) => withArgs<A.SyncRunReport>("git_sync_start_over", { org_id });
export const gitSyncChanges = (org_id: string) => withArgs<A.SyncChanges>("git_sync_changes", { org_id });
export const gitSyncHistory = (org_id: string, limit?: number | null) =>
  withArgs("git_sync_history", { org_id, limit: orNull(limit) });
export const gitSyncCommitChanges = (org_id: string, commit: string) => withArgs<A.ChangeList>("git_sync_commit_changes", { org_id, commit });
export const gitSyncChangeDetail = (org_id: string, table: string, id: string) =>
  withArgs("git_sync_change_detail", { org_id, table, id });
export const gitSyncStatus = (org_id: string) => withArgs<A.RepositoryStatus>("git_sync_status", { org_id });
export const gitSyncUpdate = (org_id: string, config: A.GitConfig, token?: string | null) =>
  withArgs<A.ConfigReply>("git_sync_update", { org_id, config, token: orNull(token) });
export const gitSyncDisconnect = (org_id: string) => withArgs<null>("git_sync_disconnect", { org_id });
export const gitSyncSetContext = (org_id: string | null) => withArgs<A.SyncStatus>("git_sync_set_context", { org_id });
export const gitSyncStatusNow = (org_id: string) => withArgs<A.SyncStatus>("git_sync_status_now", { org_id });
export const gitSyncNow = (org_id: string) => withArgs<A.SyncRunReport>("git_sync_now", { org_id });
export const gitSyncSetAuto = (org_id: string, auto: boolean) => withArgs<A.SyncStatus>("git_sync_set_auto", { org_id, auto });
export const gitSyncGithubStart = (client_id: string) => withArgs<A.GithubDeviceStart>("git_sync_github_start", { client_id });
export const gitSyncGithubPoll = (client_id: string, device_code: string) =>
  withArgs<A.GithubPoll>("git_sync_github_poll", { client_id, device_code });
export const gitSyncGithubConnect = (org_id: string, repo_name?: string | null, join?: string | null) =>
  withArgs<A.FirstSyncResult>("git_sync_github_connect", { org_id, repo_name: orNull(repo_name), join: orNull(join) });
export const gitSyncGithubRelink = (org_id: string) => withArgs<A.ConfigReply>("git_sync_github_relink", { org_id });
export const gitSyncGithubAccount = () => call<{ login: string | null }>("git_sync_github_account");
export const gitSyncJoinSpace = (a: { remote: string; token?: string | null; display_name: string }) =>
  withArgs<S.JoinedSpace>("git_sync_join_space", { remote: a.remote, token: orNull(a.token), display_name: a.display_name });
export const gitSyncGithubKeepSignIn = () => call<null>("git_sync_github_keep_sign_in");

// ---------------------------------------------------------------- team spaces

export type SignInNeed = "sync" | "manage";

export const gitSyncGithubInvite = (org_id: string, login: string) => withArgs<S.GithubInviteAnswer>("git_sync_github_invite", { org_id, login });
export const gitSyncGithubInvitationsSent = (org_id: string) =>
  withArgs<S.SentInvitation[]>("git_sync_github_invitations_sent", { org_id });
export const gitSyncGithubRemoveAccess = (org_id: string, login: string) =>
  withArgs("git_sync_github_remove_access", { org_id, login });
export const gitSyncGithubMyInvitations = () => call<S.MyInvitation[]>("git_sync_github_my_invitations");
export const gitSyncGithubAcceptInvitation = (id: number) => withArgs<null>("git_sync_github_accept_invitation", { id });
export const gitSyncGitlabSignIn = (a: { host: string; token: string; need?: SignInNeed | null; remote?: string | null }) =>
  withArgs<A.GitlabAccount>("git_sync_gitlab_sign_in", { host: a.host, token: a.token, need: orNull(a.need), remote: orNull(a.remote) });
export const gitSyncGitlabAccount = (host: string, need?: SignInNeed | null) =>
  withArgs<A.GitlabAccount>("git_sync_gitlab_account", { host, need: orNull(need) });
export const gitSyncGitlabConnect = (a: { org_id: string; host: string; group?: string | null; join?: string | null }) =>
  withArgs<A.FirstSyncResult>("git_sync_gitlab_connect", { org_id: a.org_id, host: a.host, group: orNull(a.group), join: orNull(a.join) });
export const gitSyncGitlabInvite = (org_id: string, who: string) => withArgs<S.GitlabInviteAnswer>("git_sync_gitlab_invite", { org_id, who });
export const gitSyncGitlabInvitationsSent = (org_id: string) => withArgs<S.GitlabSentInvitation[]>("git_sync_gitlab_invitations_sent", { org_id });
export const spaceSharePreview = (equipment_key: string, to_space?: string | null) =>
  withArgs<S.SharePreview>("space_share_preview", { equipment_key, to_space: orNull(to_space) });
export const spaceShareMachine = (to_space: string, equipment_key: string) =>
  withArgs<S.SharePreview>("space_share_machine", { to_space, equipment_key });
export const spaceLeave = (org_id: string) => withArgs<S.SpaceLeaveAnswer>("space_leave", { org_id });
export const spaceFormer = () => call<S.FormerSpace[]>("space_former");
export const spaceRemoveData = (org_id: string) => withArgs<S.SpaceRemoveDataAnswer>("space_remove_data", { org_id });

// ---------------------------------------------------------------- documents and files

/** Bytes travel as a JSON array of whole numbers 0 to 255. */
export type ByteArray = number[];
export const toByteArray = (bytes: Uint8Array): ByteArray => Array.from(bytes);
export interface PhotoAssemblePage {
  path: string;
  rotation: number;
}

export const docReadUnits = (path: string, unit_start?: number | null, unit_end?: number | null) =>
  withArgs("doc_read_units", { path, unit_start: orNull(unit_start), unit_end: orNull(unit_end) });
export const fileExtractText = (path: string) => withArgs("file_extract_text", { path });
export const pdfRenderPage = (path: string, page: number, max_width?: number | null) =>
  withArgs("pdf_render_page", { path, page, max_width: orNull(max_width) });
export const renderDocImage = (path: string, image_ref: string, max_width?: number | null) =>
  withArgs("render_doc_image", { path, image_ref, max_width: orNull(max_width) });
export const fileHash = (path: string) => withArgs("file_hash", { path });
export const fileSave = (filename: string, data: ByteArray, subdir?: string | null) =>
  withArgs("file_save", { filename, data, subdir: orNull(subdir) });
export const fileRead = (path: string) => withArgs("file_read", { path });
export const fileDelete = (path: string) => withArgs<null>("file_delete", { path });
export const fileOpenNative = (path: string) => withArgs<null>("file_open_native", { path });
export const exportWriteFile = (path: string, contents: string) => withArgs("export_write_file", { path, contents });
export const exportWriteBinary = (path: string, data: ByteArray) => withArgs("export_write_binary", { path, data });
export const exportPdfNative = (html: string, path: string) => withArgs("export_pdf_native", { html, path });
export const photoStageOne = (src: string, staging_dir: string, stem: string) =>
  withArgs("photo_stage_one", { src, staging_dir, stem });
export const photoAssemble = (pages: PhotoAssemblePage[], output_path: string) =>
  withArgs("photo_assemble", { pages, output_path });
export const photoCleanup = (staging_dir: string) => withArgs<null>("photo_cleanup", { staging_dir });
export const attachmentSave = (session_id: string, id: string, filename: string, data_base64: string) =>
  withArgs("attachment_save", { session_id, id, filename, data_base64 });
export const attachmentRegister = (session_id: string, id: string, filename: string) =>
  withArgs("attachment_register", { session_id, id, filename });
export const attachmentReadBase64 = (session_id: string, id: string, filename: string) =>
  withArgs("attachment_read_base64", { session_id, id, filename });
export const attachmentReadRelative = (session_id: string, id: string, relative_path: string) =>
  withArgs("attachment_read_relative", { session_id, id, relative_path });
export const attachmentExtract = (session_id: string, id: string, filename: string) =>
  withArgs("attachment_extract", { session_id, id, filename });
export const attachmentDelete = (session_id: string, id: string) => withArgs<null>("attachment_delete", { session_id, id });

// ---------------------------------------------------------------- local AI

export const aiEmbed = (texts: string[]) => withArgs<{ embeddings: number[][] }>("ai_embed", { texts });
/** Where the embedding engine looks for its model folder, and the one that holds a model (null: none). */
export interface ModelFolders {
  found: string | null;
  looked_in: string[];
  variable: string;
  /** The person's own model folder, which updates never touch; null without a home. */
  user_folder: string | null;
}
export const aiModelFolders = () => call<ModelFolders>("ai_model_folders");
/** Makes the person's own model folder when it is missing and shows it in the file manager; its path. */
export const aiOpenModelFolder = () => call<string>("ai_open_model_folder");
export const embeddingsBackfill = (limit?: number | null) => withArgs("embeddings_backfill", { limit: orNull(limit) });
export const vectorSearch = (query_embedding: number[], org_id: string, limit?: number | null) =>
  withArgs("vector_search", { query_embedding, limit: orNull(limit), org_id });
export const similarNodes = (node_id: string, limit?: number | null, min_score?: number | null) =>
  withArgs("similar_nodes", { node_id, limit: orNull(limit), min_score: orNull(min_score) });
export const mergeKbNodes = (canonical_id: string, duplicate_id: string) =>
  withArgs("merge_kb_nodes", { canonical_id, duplicate_id });
export const kbDuplicates = (org_id: string) => withArgs<A.DuplicateGroup[]>("kb_duplicates", { org_id });
export const kbMergePlan = (org_id: string, keep: string, drop: string) => withArgs<A.MergePlan>("kb_merge_plan", { org_id, keep, drop });
export const kbMergeApply = (org_id: string, keep: string, drop: string) => withArgs<A.MergePlan>("kb_merge_apply", { org_id, keep, drop });
export const ownModelStatus = () => call("own_model_status");
export const ownModelSetConfig = (config: Json, key?: string | null) =>
  withArgs("own_model_set_config", { config, key: orNull(key) });
export const ownModelForget = () => call("own_model_forget");
export const ownModelListModels = (base_url: string, key?: string | null) =>
  withArgs("own_model_list_models", { base_url, key: orNull(key) });
export const ownModelStream = (request_id: string, body: Json, onChunk: Channel) =>
  call<null>("own_model_stream", { args: { request_id, body }, onChunk });
export const ownModelCancel = (requestId: string) => call("own_model_cancel", { requestId });
export const ownModelWindow = () => call("own_model_window");

// ---------------------------------------------------------------- workspace and version history

export interface VersionTarget {
  org_id: string;
  kind: "file" | "record";
  table?: string | null;
  record_id?: string | null;
  path?: string | null;
}
export interface VersionRef extends VersionTarget {
  source: string;
  id: string;
}
const versionRef = (v: VersionRef) => ({
  org_id: v.org_id,
  source: v.source,
  id: v.id,
  kind: v.kind,
  table: orNull(v.table),
  record_id: orNull(v.record_id),
  path: orNull(v.path),
});

export const wsList = (path: string) => withArgs("ws_list", { path });
export const wsRead = (path: string, max_bytes?: number | null) => withArgs("ws_read", { path, max_bytes: orNull(max_bytes) });
export const wsWrite = (path: string, content: string, reason?: string | null) =>
  withArgs<null>("ws_write", { path, content, reason: orNull(reason) });
export const wsMkdir = (path: string) => withArgs<null>("ws_mkdir", { path });
export const wsDelete = (path: string) => withArgs<null>("ws_delete", { path });
export const wsRename = (from: string, to: string) => withArgs<null>("ws_rename", { from, to });
export const wsReadBinary = (path: string, max_bytes?: number) =>
  withArgs("ws_read_binary", max_bytes === undefined ? { path } : { path, max_bytes });
export const wsWriteBinary = (path: string, data: ByteArray) => withArgs<null>("ws_write_binary", { path, data });
export const wsSearch = (query: string) => withArgs("ws_search", { query });
export const wsGrep = (query: string, limit?: number | null) => withArgs("ws_grep", { query, limit: orNull(limit) });
export const workspaceSearch = (org_id: string, query: string, limit?: number | null, offset?: number | null) =>
  withArgs("workspace_search", { org_id, query, limit: orNull(limit), offset: orNull(offset) });
export const workspaceIndexUpdate = (org_id: string, paths?: string[]) =>
  withArgs("workspace_index_update", paths === undefined ? { org_id } : { org_id, paths });
export const versionsList = (t: VersionTarget) =>
  withArgs("versions_list", {
    org_id: t.org_id,
    kind: t.kind,
    table: orNull(t.table),
    record_id: orNull(t.record_id),
    path: orNull(t.path),
  });
export const versionsContent = (v: VersionRef) => withArgs<string>("versions_content", versionRef(v));
export const versionsRestore = (v: VersionRef) => withArgs("versions_restore", versionRef(v));
export const versionsSnapshotRecord = (org_id: string, table: string, record_id: string, reason?: string | null) =>
  withArgs<boolean>("versions_snapshot_record", { org_id, table, record_id, reason: orNull(reason) });

// ---------------------------------------------------------------- Python runtime and command runner

export interface PythonJob {
  code: string;
  files: unknown[];
}

export const pythonRuntimeStatus = () => call("python_runtime_status");
export const pythonRuntimeInstall = () => call("python_runtime_install");
/** The job travels as JSON text inside the arguments. */
export const pythonRun = (job: PythonJob, timeoutMs: number, ownerId?: string | null) =>
  call("python_run", { job: JSON.stringify({ code: job.code, files: job.files }), timeoutMs, ownerId: orNull(ownerId) });
export const pythonCancel = (ownerId: string) => call<boolean>("python_cancel", { ownerId });
export const renderCheckRun = (fileName: string, token: string, width: number, timeoutMs: number) =>
  call("render_check_run", { fileName, token, width, timeoutMs });
export const runCommand = (cwd: string, command: string, run_id: string, timeout_secs?: number | null) =>
  withArgs("run_command", { cwd, command, timeout_secs: orNull(timeout_secs), run_id });
