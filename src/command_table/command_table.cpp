/*
 * Holds one constant array of rows and gives two ways to read it: whole, as a span, or one row by
 * its name. The dispatcher looks a row up, lets its mode decide which thread runs the body, and
 * calls the body with a context built from the row's name and keys; the command descriptions walk
 * the same rows. A row is therefore what makes a command callable: declaring a body in an included
 * header is not enough. The array is const and nothing writes to it later, so threads can read it
 * at the same time without a lock.
 */
#include "command_table/command_table.h"

#include <algorithm>
#include <array>

#include "commands/ai/ai_embed.h"
#include "commands/ai/ai_model_folders.h"
#include "commands/ai/consolidation.h"
#include "commands/ai/document_merge.h"
#include "commands/ai/embeddings.h"
#include "commands/ai/knowledge_args.h"
#include "commands/ai/merge_args.h"
#include "commands/ai/search.h"
#include "commands/attachments/attachment_commands.h"
#include "commands/attachments/attachment_records.h"
#include "commands/db.h"
#include "commands/diagnostics/export.h"
#include "commands/files/app_data_files.h"
#include "commands/files/document_records.h"
#include "commands/files/export_files.h"
#include "commands/files/file_extract_text.h"
#include "commands/files/file_records.h"
#include "commands/git_sync/auto_sync.h"
#include "commands/git_sync/connect_args.h"
#include "commands/git_sync/connect.h"
#include "commands/git_sync/github_connect.h"
#include "commands/git_sync/github_sign_in.h"
#include "commands/git_sync/join_choice.h"
#include "commands/git_sync/join_space.h"
#include "commands/git_sync/repository_views.h"
#include "commands/git_sync/start_over.h"
#include "commands/git_sync/sync_args.h"
#include "commands/git_sync/sync_card.h"
#include "commands/git_sync/sync_commands.h"
#include "commands/git_sync/update_args.h"
#include "commands/identity.h"
#include "commands/own_model/own_model.h"
#include "commands/own_model/own_model_args.h"
#include "commands/pdf/export_pdf_native.h"
#include "commands/photo_doc/photo_documents.h"
#include "commands/python/calculation_commands.h"
#include "commands/python/runtime_commands.h"
#include "commands/python_cancel.h"
#include "commands/readers/doc_read_units.h"
#include "commands/readers/pdf_render_page.h"
#include "commands/readers/render_doc_image.h"
#include "commands/render_check/render_check.h"
#include "commands/run/run_command.h"
#include "commands/share/share_args.h"
#include "commands/share/share_commands.h"
#include "commands/sync/bundle.h"
#include "commands/sync/conflicts.h"
#include "commands/sync/deleted.h"
#include "commands/sync/find_document.h"
#include "commands/sync/history.h"
#include "commands/sync/machine.h"
#include "commands/team/left_spaces.h"
#include "commands/team/space_leave.h"
#include "commands/team_github/github_people.h"
#include "commands/team_gitlab/gitlab_people.h"
#include "commands/team_gitlab/gitlab_sign_in.h"
#include "commands/updater.h"
#include "commands/versions/versions.h"
#include "commands/workspace/workspace_files.h"
#include "commands/workspace/workspace_index.h"
#include "commands/workspace/workspace_index_records.h"
#include "commands/workspace/workspace_records.h"
#include "commands/workspace/workspace_search.h"
#include "dispatch/records.h"
#include "versions/version_args.h"

namespace zelt {

namespace {

// Short form for the rows below. For such a row dispatch_command moves the call into shared
// storage, spawns a task and returns true, usually before there is an answer, so the body may wait
// for the database, files or the network without holding up the caller. Two of these commands
// started one after the other can therefore answer in either order. The exception is a caller that
// passes already_on_a_task: the body then runs in place and the answer is given before dispatch
// returns. A body must not count on being on a different thread from its caller.
constexpr RunMode T = RunMode::Task;
// The body runs on the calling thread and the responder is called before dispatch_command returns.
// Whatever the body waits for, the caller waits for too, so a row may move from T to D only if its
// body is short and needs no database. The mode also frees the command from the pool:
// python_cancel is answered even when running tasks such as python_run occupy the workers, where a
// queued cancel would have to wait for one of them to finish. data_dir and local_identity are the
// other two rows that use it.
constexpr RunMode D = RunMode::InDispatcher;

// Each row reads name, mode, body, keys. Args takes the keys from a record, which has to be the
// one the body decodes: ai_embed calls ctx.args with AiEmbedArgs, so its row lists AiEmbedArgs and
// describes the key texts. Key spells out a single key and its type; ownerId is optional for
// python_run but a plain string for python_cancel. ChannelKey marks the onChunk channel of
// own_model_stream, and empty brackets mean no keys. Change a body's arguments and its row
// together, because the keys also go into the CallContext. Names must stay unique, since look-up
// stops at the first match.
const CommandEntry kCommands[] = {
    // Application core
    {"db_execute", T, commands::db_execute, kKeys<Args<DbExecuteArgs>>},
    {"db_transaction", T, commands::db_transaction, kKeys<Args<DbTransactionArgs>>},
    {"data_dir", D, commands::data_dir, kKeys<>},
    {"local_identity", D, commands::local_identity, kKeys<>},
    {"update_check", T, commands::update_check, kKeys<Key<"feed", std::string>>},
    {"update_install", T, commands::update_install, kKeys<>},
    {"diagnostics_export", T, commands::diagnostics_export, kKeys<Args<DiagnosticsArgs>>},
    // Record sync engine
    {"sync_machine", T, commands::sync_machine, kKeys<>},
    {"sync_set_machine_name", T, commands::sync_set_machine_name, kKeys<Args<SetMachineNameArgs>>},
    {"sync_export_bundle", T, commands::sync_export_bundle, kKeys<Args<ExportBundleArgs>>},
    {"sync_import_bundle", T, commands::sync_import_bundle, kKeys<Args<ImportBundleArgs>>},
    {"sync_conflicts", T, commands::sync_conflicts, kKeys<Args<SpaceArgs>>},
    {"sync_resolve_conflict", T, commands::sync_resolve_conflict, kKeys<Args<ResolveConflictArgs>>},
    {"sync_history", T, commands::sync_history, kKeys<Args<HistoryArgs>>},
    {"sync_news", T, commands::sync_news, kKeys<Args<NewsArgs>>},
    {"sync_find_document_by_hash", T, commands::sync_find_document_by_hash, kKeys<Args<FindByHashArgs>>},
    {"deleted_list", T, commands::deleted_list, kKeys<Args<SpaceArgs>>},
    {"deleted_restore", T, commands::deleted_restore, kKeys<Args<RestoreArgs>>},
    // Git synchronisation
    {"git_sync_config", T, commands::git_sync_config, kKeys<Args<SpaceArgs>>},
    {"git_sync_test", T, commands::git_sync_test, kKeys<Args<TestArgs>>},
    {"git_sync_connect", T, commands::git_sync_connect, kKeys<Args<ConnectArgs>>},
    {"git_sync_run", T, commands::git_sync_run, kKeys<Args<RunArgs>>},
    {"git_sync_join", T, commands::git_sync_join, kKeys<Args<JoinArgs>>},
    {"git_sync_start_over", T, commands::git_sync_start_over, kKeys<Args<OrgOnlyArgs>>},
    {"git_sync_changes", T, commands::git_sync_changes, kKeys<Args<SpaceArgs>>},
    {"git_sync_history", T, commands::git_sync_history, kKeys<Args<HistoryArgs>>},
    {"git_sync_commit_changes", T, commands::git_sync_commit_changes, kKeys<Args<CommitArgs>>},
    {"git_sync_change_detail", T, commands::git_sync_change_detail, kKeys<Args<DetailArgs>>},
    {"git_sync_status", T, commands::git_sync_status, kKeys<Args<SpaceArgs>>},
    {"git_sync_update", T, commands::git_sync_update, kKeys<Args<UpdateArgs>>},
    {"git_sync_disconnect", T, commands::git_sync_disconnect, kKeys<Args<SpaceArgs>>},
    {"git_sync_set_context", T, commands::git_sync_set_context, kKeys<Args<ContextArgs>>},
    {"git_sync_status_now", T, commands::git_sync_status_now, kKeys<Args<SpaceArgs>>},
    {"git_sync_now", T, commands::git_sync_now, kKeys<Args<SpaceArgs>>},
    {"git_sync_set_auto", T, commands::git_sync_set_auto, kKeys<Args<AutoArgs>>},
    {"git_sync_github_start", T, commands::git_sync_github_start, kKeys<Args<GithubStartArgs>>},
    {"git_sync_github_poll", T, commands::git_sync_github_poll, kKeys<Args<GithubPollArgs>>},
    {"git_sync_github_connect", T, commands::git_sync_github_connect, kKeys<Args<GithubConnectArgs>>},
    {"git_sync_github_relink", T, commands::git_sync_github_relink, kKeys<Args<OrgOnlyArgs>>},
    {"git_sync_github_account", T, commands::git_sync_github_account, kKeys<>},
    {"git_sync_join_space", T, commands::git_sync_join_space, kKeys<Args<JoinSpaceArgs>>},
    {"git_sync_github_keep_sign_in", T, commands::git_sync_github_keep_sign_in, kKeys<>},
    // Team spaces
    {"git_sync_github_invite", T, commands::git_sync_github_invite, kKeys<Args<PersonArgs>>},
    {"git_sync_github_invitations_sent", T, commands::git_sync_github_invitations_sent, kKeys<Args<OrgOnlyArgs>>},
    {"git_sync_github_remove_access", T, commands::git_sync_github_remove_access, kKeys<Args<PersonArgs>>},
    {"git_sync_github_my_invitations", T, commands::git_sync_github_my_invitations, kKeys<>},
    {"git_sync_github_accept_invitation", T, commands::git_sync_github_accept_invitation, kKeys<Args<AcceptArgs>>},
    {"git_sync_gitlab_sign_in", T, commands::git_sync_gitlab_sign_in, kKeys<Args<SignInArgs>>},
    {"git_sync_gitlab_account", T, commands::git_sync_gitlab_account, kKeys<Args<AccountArgs>>},
    {"git_sync_gitlab_connect", T, commands::git_sync_gitlab_connect, kKeys<Args<GitlabConnectArgs>>},
    {"git_sync_gitlab_invite", T, commands::git_sync_gitlab_invite, kKeys<Args<InviteArgs>>},
    {"git_sync_gitlab_invitations_sent", T, commands::git_sync_gitlab_invitations_sent, kKeys<Args<OrgOnlyArgs>>},
    {"space_share_preview", T, commands::space_share_preview, kKeys<Args<SharePreviewArgs>>},
    {"space_share_machine", T, commands::space_share_machine, kKeys<Args<ShareMachineArgs>>},
    {"space_leave", T, commands::space_leave, kKeys<Args<SpaceArgs>>},
    {"space_former", T, commands::space_former, kKeys<>},
    {"space_remove_data", T, commands::space_remove_data, kKeys<Args<SpaceArgs>>},
    // Documents and files
    {"doc_read_units", T, commands::doc_read_units, kKeys<Args<DocReadUnitsArgs>>},
    {"file_extract_text", T, commands::file_extract_text, kKeys<Args<FileExtractTextArgs>>},
    {"pdf_render_page", T, commands::pdf_render_page, kKeys<Args<PdfRenderPageArgs>>},
    {"render_doc_image", T, commands::render_doc_image, kKeys<Args<RenderDocImageArgs>>},
    {"file_hash", T, commands::file_hash, kKeys<Args<FileHashArgs>>},
    {"file_save", T, commands::file_save, kKeys<Args<FileSaveArgs>>},
    {"file_read", T, commands::file_read, kKeys<Args<FileReadArgs>>},
    {"file_delete", T, commands::file_delete, kKeys<Args<FileDeleteArgs>>},
    {"file_open_native", T, commands::file_open_native, kKeys<Args<FileOpenArgs>>},
    {"export_write_file", T, commands::export_write_file, kKeys<Args<ExportWriteArgs>>},
    {"export_write_binary", T, commands::export_write_binary, kKeys<Args<ExportWriteBinaryArgs>>},
    {"export_pdf_native", T, commands::export_pdf_native, kKeys<Args<ExportPdfArgs>>},
    {"photo_stage_one", T, commands::photo_stage_one, kKeys<Args<PhotoStageArgs>>},
    {"photo_assemble", T, commands::photo_assemble, kKeys<Args<PhotoAssembleArgs>>},
    {"photo_cleanup", T, commands::photo_cleanup, kKeys<Args<PhotoCleanupArgs>>},
    {"attachment_save", T, commands::attachment_save, kKeys<Args<AttachmentSaveArgs>>},
    {"attachment_register", T, commands::attachment_register, kKeys<Args<AttachmentRegisterArgs>>},
    {"attachment_read_base64", T, commands::attachment_read_base64, kKeys<Args<AttachmentReadArgs>>},
    {"attachment_read_relative", T, commands::attachment_read_relative, kKeys<Args<AttachmentReadRelativeArgs>>},
    {"attachment_extract", T, commands::attachment_extract, kKeys<Args<AttachmentExtractArgs>>},
    {"attachment_delete", T, commands::attachment_delete, kKeys<Args<AttachmentDeleteArgs>>},
    // Local AI
    {"ai_embed", T, commands::ai_embed, kKeys<Args<AiEmbedArgs>>},
    {"ai_model_folders", T, commands::ai_model_folders, kKeys<>},
    {"ai_open_model_folder", T, commands::ai_open_model_folder, kKeys<>},
    {"embeddings_backfill", T, commands::embeddings_backfill, kKeys<Args<EmbedBackfillArgs>>},
    {"vector_search", T, commands::vector_search, kKeys<Args<VectorSearchArgs>>},
    {"similar_nodes", T, commands::similar_nodes, kKeys<Args<SimilarNodesArgs>>},
    {"merge_kb_nodes", T, commands::merge_kb_nodes, kKeys<Args<MergeNodesArgs>>},
    {"kb_duplicates", T, commands::kb_duplicates, kKeys<Args<SpaceArgs>>},
    {"kb_merge_plan", T, commands::kb_merge_plan, kKeys<Args<MergeArgs>>},
    {"kb_merge_apply", T, commands::kb_merge_apply, kKeys<Args<MergeArgs>>},
    {"own_model_status", T, commands::own_model_status, kKeys<>},
    {"own_model_set_config", T, commands::own_model_set_config, kKeys<Args<commands::SetConfigArgs>>},
    {"own_model_forget", T, commands::own_model_forget, kKeys<>},
    {"own_model_list_models", T, commands::own_model_list_models, kKeys<Args<commands::ListModelsArgs>>},
    {"own_model_stream", T, commands::own_model_stream, kKeys<ChannelKey<"onChunk">, Args<commands::StreamArgs>>},
    {"own_model_cancel", T, commands::own_model_cancel, kKeys<Key<"requestId", std::string>>},
    {"own_model_window", T, commands::own_model_window, kKeys<>},
    // Workspace and version history
    {"ws_list", T, commands::ws_list, kKeys<Args<WsListArgs>>},
    {"ws_read", T, commands::ws_read, kKeys<Args<WsReadArgs>>},
    {"ws_write", T, commands::ws_write, kKeys<Args<WsWriteArgs>>},
    {"ws_mkdir", T, commands::ws_mkdir, kKeys<Args<WsMkdirArgs>>},
    {"ws_delete", T, commands::ws_delete, kKeys<Args<WsDeleteArgs>>},
    {"ws_rename", T, commands::ws_rename, kKeys<Args<WsRenameArgs>>},
    {"ws_read_binary", T, commands::ws_read_binary, kKeys<Args<WsReadArgs>>},
    {"ws_write_binary", T, commands::ws_write_binary, kKeys<Args<WsWriteBinaryArgs>>},
    {"ws_search", T, commands::ws_search, kKeys<Args<WsSearchArgs>>},
    {"ws_grep", T, commands::ws_grep, kKeys<Args<WsGrepArgs>>},
    {"workspace_search", T, commands::workspace_search, kKeys<Args<WorkspaceSearchArgs>>},
    {"workspace_index_update", T, commands::workspace_index_update, kKeys<Args<IndexArgs>>},
    {"versions_list", T, commands::versions_list, kKeys<Args<versions::VersionsListArgs>>},
    {"versions_content", T, commands::versions_content, kKeys<Args<versions::VersionContentArgs>>},
    {"versions_restore", T, commands::versions_restore, kKeys<Args<versions::VersionContentArgs>>},
    {"versions_snapshot_record", T, commands::versions_snapshot_record, kKeys<Args<versions::SnapshotRecordArgs>>},
    // Python runtime and command runner
    {"python_runtime_status", T, commands::python_runtime_status, kKeys<>},
    {"python_runtime_install", T, commands::python_runtime_install, kKeys<>},
    {"python_run", T, commands::python_run, kKeys<Key<"job", std::string>, Key<"timeoutMs", std::uint64_t>, Key<"ownerId", std::optional<std::string>>>},
    {"python_cancel", D, commands::python_cancel, kKeys<Key<"ownerId", std::string>>},
    {"render_check_run", T, commands::render_check_run, kKeys<Key<"fileName", std::string>, Key<"token", std::string>, Key<"width", double>, Key<"timeoutMs", std::uint64_t>>},
    {"run_command", T, commands::run_command, kKeys<Args<RunCommandArgs>>},
};

}  // namespace

// A view, not a copy: the array has static storage, so the span and the rows behind it stay valid
// until the program ends. dispatch_command depends on that when its task keeps a bare pointer to a
// row and may use it after the dispatching call has returned; a table built per call or held in a
// vector that grows would leave that pointer dangling. The span takes its length from the array,
// whose size follows from the rows, so a new row reaches the descriptions with no count to update.
// The elements are const, so a caller wanting another order has to sort its own copy.
std::span<const CommandEntry> command_table() { return kCommands; }

// Walks the rows from the top and compares whole names, length and bytes: "data_dir" is found at
// the third row, while "data" and "DATA_DIR" match nothing. The rows are grouped by subject and
// not sorted by name, so a binary search would miss entries. The loop variable has to stay a
// reference, because the address returned must be that of the row in the array; with a copy it
// would point at a local that is gone on return. An empty name matches no row. The cost grows with
// the table, and an unknown name is compared with every row.
const CommandEntry* find_command(std::string_view name) {
  for (const auto& entry : kCommands)
    if (entry.name == name) return &entry;
  // Null is the only sign of an unknown name; nothing is thrown or logged here, so a caller must
  // test the pointer before it reads the mode or the body. dispatch_command turns it into false
  // without calling the responder, and call_sync turns that false into a failed answer: "ws_lst"
  // gives null, then false, then "Command ws_lst not found".
  return nullptr;
}

}  // namespace zelt
