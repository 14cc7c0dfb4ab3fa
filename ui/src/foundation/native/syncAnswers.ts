// The answers of the sync commands, as the native side sends them: the status
// line of a space, the repository overview, run reports, change lists, the
// history rows, conflicts, documents stored twice and the sign-in steps.
/** What travels with a space's sync. */
export interface SyncInclude {
  documents: boolean;
  chats: boolean;
  attachments: boolean;
}
/** A space's `git.json`, as `git_sync_config` answers and connecting takes it. */
export interface GitConfig {
  remote: string;
  transport: string;
  branch: string;
  username: string;
  author_name: string;
  author_email: string;
  include: SyncInclude;
  auto?: boolean;
  token_rejected_at?: string | null;
  reset_by?: string | null;
  connected_at: string;
  host_kind: string;
}

/** The payload of "sync-status", and the answer of the commands that give a status. */
export interface SyncStatus {
  space_id: string;
  /** idle, pending, decide, offline, attention, syncing or off. */
  state: string;
  text?: string | null;
  pending?: number;
  last_sync_at?: string | null;
  last_error?: string | null;
  to_decide?: number;
  auto?: boolean;
  changed?: boolean;
}

/** This computer's sync identity. */
export interface SyncMachine {
  id: string;
  name: string;
  created_at?: string;
}

/** A computer that writes into the space's repository. */
export interface RepositoryMachine {
  id: string;
  name: string;
  last_export?: string | null;
  app_version?: string | null;
}

/** The answer of `git_sync_status`. */
export interface RepositoryStatus {
  config: GitConfig | null;
  has_token: boolean;
  machine: SyncMachine | null;
  machines: RepositoryMachine[];
  /** The newest "sync" row of the space's sync log; null before the first run. */
  last?: SyncLogRow | null;
  repo_bytes?: number;
  head?: string | null;
}

/** The answer of `git_sync_config`, `git_sync_update` and `git_sync_github_relink`. */
export interface ConfigReply {
  config: GitConfig | null;
  has_token: boolean;
}

/** One described change: kind A (added), U or M (changed), D or R (removed), C (conflict). */
export interface ChangeRow {
  kind: string;
  group: string;
  table: string;
  id: string;
  title: string;
  noun: string;
  detail: string;
  machine: string | null;
  by?: string;
}

export interface ChangeList {
  rows: ChangeRow[];
  /** Rows of tables that only hang off others, counted per table. */
  folded: Record<string, number>;
  left_out: number;
}

/** The answer of `git_sync_changes`. */
export interface SyncChanges {
  incoming: ChangeList;
  outgoing: ChangeList;
  head: string | null;
  fetched_at: string | null;
}

export interface BundleInfo {
  format: number;
  app_version: string;
  org_id: string;
  machine_id: string;
  machine_name: string;
  exported_at: string;
}

export interface ExportReport {
  records: number;
  per_table: Record<string, number>;
  tombstones: number;
  documents: number;
  figures: number;
  attachments: number;
  workspace_files: number;
  workspace_removed: number;
  moves: number;
  bytes: number;
  missing_files: string[];
  exported_at: string;
}

export interface ImportReport {
  bundle: BundleInfo;
  inserted: number;
  updated: number;
  unchanged: number;
  kept_local: number;
  conflicts: number;
  tombstones_applied: number;
  edits_kept_over_delete: number;
  documents_copied: number;
  files_present: number;
  workspace_added: number;
  workspace_updated: number;
  workspace_unchanged: number;
  workspace_kept_both: number;
  workspace_removed: number;
  orphans_dropped: Record<string, number>;
  merged: number;
  dropped_columns: Record<string, string[]>;
  warnings: string[];
  changed: boolean;
  rows: ChangeRow[];
}

/** What one git sync did. */
export interface SyncRunReport {
  mode: string;
  started_at: string;
  fetched: boolean;
  merged: string;
  conflicts_resolved: number;
  import: ImportReport | null;
  export: ExportReport | null;
  committed: boolean;
  commit: string | null;
  pushed: boolean;
  pull_recommended: boolean;
  warnings: string[];
  duration_ms: number;
}

/** What a repository or this laptop holds, told before the first sync chooses. */
export interface KnowledgeCounts {
  nodes: number;
  documents: number;
  cases: number;
  machines: number;
  shared_documents: number;
}

/** The answer of the connect commands and of `git_sync_join`. */
export interface FirstSyncResult {
  needs_choice: boolean;
  remote: KnowledgeCounts | null;
  local: KnowledgeCounts | null;
  report: SyncRunReport | null;
}

/** A `sync_log` row: kind "sync" ({mode, ok, report}), "export" or "import" (their reports). */
export interface SyncLogRow {
  id: string;
  kind: string;
  path: string | null;
  peer_machine: string | null;
  created_at: string;
  report: unknown;
}

/** An open conflict; `kept` is "local" or "remote", `remote_machine` the other computer's id. */
export interface SyncConflict {
  id: string;
  table_name: string;
  record_id: string;
  kept: string;
  remote_machine: string | null;
  created_at: string;
  local_title: string;
  remote_title: string;
  local_ts: string | null;
  remote_ts: string | null;
}

/** One reading of a file that the space holds twice. */
export interface DuplicateRead {
  id: string;
  original_name: string;
  created_at: string;
  equipment_key: string | null;
  nodes: number;
  case_refs: number;
  reviews: number;
}

export interface DuplicateGroup {
  file_hash: string;
  name: string;
  docs: DuplicateRead[];
}

/** What merging one reading into another would do (`kb_merge_plan`). */
export interface MergePlan {
  keep: string;
  drop: string;
  nodes_removed: number;
  nodes_matched: number;
  case_refs_repointed: number;
  case_refs_dropped: number;
  links_repointed: number;
  links_dropped: number;
  reviews_repointed: number;
  reviews_dropped: number;
  teaching_repointed: number;
  teaching_cleared: number;
  unmatched: string[];
}

/** The answer of `git_sync_test`. */
export interface RepositoryTest {
  reachable: boolean;
  branch_found: boolean;
  /** private, public or unknown. */
  visibility: string;
  visibility_note: string;
  host_kind: string;
  message: string;
}

export interface GithubDeviceStart {
  device_code: string;
  user_code: string;
  verification_uri: string;
  interval: number;
  expires_in: number;
}

/** status: ok, pending, slow_down, expired, denied or error. */
export interface GithubPoll {
  status: string;
  login: string | null;
  message: string;
}

/** state: ok, refused, scope, unknown or none. */
export interface GitlabAccount {
  host: string;
  username: string | null;
  state: string;
}
