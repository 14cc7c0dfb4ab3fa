#include "command_table/command_table.h"

#include <algorithm>
#include <array>

#include "commands/ai/ai_embed.h"
#include "commands/ai/ai_model_folders.h"
#include "commands/ai/consolidation.h"
#include "commands/ai/document_merge.h"
#include "commands/ai/embeddings.h"
#include "commands/ai/search.h"
#include "commands/attachments/attachment_commands.h"
#include "commands/db.h"
#include "commands/diagnostics/export.h"
#include "commands/files/app_data_files.h"
#include "commands/files/document_records.h"
#include "commands/files/export_files.h"
#include "commands/files/file_extract_text.h"
#include "commands/git_sync/auto_sync.h"
#include "commands/git_sync/connect.h"
#include "commands/git_sync/github_connect.h"
#include "commands/git_sync/github_sign_in.h"
#include "commands/git_sync/join_choice.h"
#include "commands/git_sync/join_space.h"
#include "commands/git_sync/repository_views.h"
#include "commands/git_sync/start_over.h"
#include "commands/git_sync/sync_card.h"
#include "commands/git_sync/sync_commands.h"
#include "commands/identity.h"
#include "commands/own_model/own_model.h"
#include "commands/pdf/export_pdf_native.h"
#include "commands/photo_doc/photo_documents.h"
#include "commands/python/calculation_commands.h"
#include "commands/python/runtime_commands.h"
#include "commands/python_cancel.h"
#include "commands/render_check/render_check.h"
#include "commands/run/run_command.h"
#include "commands/readers/doc_read_units.h"
#include "commands/readers/pdf_render_page.h"
#include "commands/readers/render_doc_image.h"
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
#include "commands/workspace/workspace_search.h"
#include "dispatch/records.h"

namespace zelt {

namespace {

// Keys of commands whose bodies are not in this build yet.
constexpr const char* kNone[] = {nullptr};
constexpr const char* kArgs[] = {"args", nullptr};

constexpr RunMode T = RunMode::Task;
constexpr RunMode B = RunMode::BlockingTask;
constexpr RunMode D = RunMode::InDispatcher;

const CommandEntry kCommands[] = {
    // Application core
    {"db_execute", B, commands::db_execute},
    {"db_transaction", B, commands::db_transaction},
    {"data_dir", D, commands::data_dir},
    {"local_identity", D, commands::local_identity},
    {"update_check", T, commands::update_check},
    {"update_install", T, commands::update_install},
    {"diagnostics_export", T, commands::diagnostics_export},
    // Record sync engine
    {"sync_machine", T, commands::sync_machine},
    {"sync_set_machine_name", T, commands::sync_set_machine_name},
    {"sync_export_bundle", T, commands::sync_export_bundle},
    {"sync_import_bundle", T, commands::sync_import_bundle},
    {"sync_conflicts", T, commands::sync_conflicts},
    {"sync_resolve_conflict", T, commands::sync_resolve_conflict},
    {"sync_history", T, commands::sync_history},
    {"sync_news", T, commands::sync_news},
    {"sync_find_document_by_hash", T, commands::sync_find_document_by_hash},
    {"deleted_list", T, commands::deleted_list},
    {"deleted_restore", T, commands::deleted_restore},
    // Git synchronisation
    {"git_sync_config", T, commands::git_sync_config},
    {"git_sync_test", T, commands::git_sync_test},
    {"git_sync_connect", T, commands::git_sync_connect},
    {"git_sync_run", T, commands::git_sync_run},
    {"git_sync_join", T, commands::git_sync_join},
    {"git_sync_start_over", T, commands::git_sync_start_over},
    {"git_sync_changes", T, commands::git_sync_changes},
    {"git_sync_history", T, commands::git_sync_history},
    {"git_sync_commit_changes", T, commands::git_sync_commit_changes},
    {"git_sync_change_detail", T, commands::git_sync_change_detail},
    {"git_sync_status", T, commands::git_sync_status},
    {"git_sync_update", T, commands::git_sync_update},
    {"git_sync_disconnect", T, commands::git_sync_disconnect},
    {"git_sync_set_context", T, commands::git_sync_set_context},
    {"git_sync_status_now", T, commands::git_sync_status_now},
    {"git_sync_now", T, commands::git_sync_now},
    {"git_sync_set_auto", T, commands::git_sync_set_auto},
    {"git_sync_github_start", T, commands::git_sync_github_start},
    {"git_sync_github_poll", T, commands::git_sync_github_poll},
    {"git_sync_github_connect", T, commands::git_sync_github_connect},
    {"git_sync_github_relink", T, commands::git_sync_github_relink},
    {"git_sync_github_account", T, commands::git_sync_github_account},
    {"git_sync_join_space", T, commands::git_sync_join_space},
    {"git_sync_github_keep_sign_in", T, commands::git_sync_github_keep_sign_in},
    // Team spaces
    {"git_sync_github_invite", T, commands::git_sync_github_invite},
    {"git_sync_github_invitations_sent", T, commands::git_sync_github_invitations_sent},
    {"git_sync_github_remove_access", T, commands::git_sync_github_remove_access},
    {"git_sync_github_my_invitations", T, commands::git_sync_github_my_invitations},
    {"git_sync_github_accept_invitation", T, commands::git_sync_github_accept_invitation},
    {"git_sync_gitlab_sign_in", T, commands::git_sync_gitlab_sign_in},
    {"git_sync_gitlab_account", T, commands::git_sync_gitlab_account},
    {"git_sync_gitlab_connect", T, commands::git_sync_gitlab_connect},
    {"git_sync_gitlab_invite", T, commands::git_sync_gitlab_invite},
    {"git_sync_gitlab_invitations_sent", T, commands::git_sync_gitlab_invitations_sent},
    {"space_share_preview", T, commands::space_share_preview},
    {"space_share_machine", T, commands::space_share_machine},
    {"space_leave", T, commands::space_leave},
    {"space_former", T, commands::space_former},
    {"space_remove_data", T, commands::space_remove_data},
    // Documents and files
    {"doc_read_units", T, commands::doc_read_units},
    {"file_extract_text", T, commands::file_extract_text},
    {"pdf_render_page", T, commands::pdf_render_page},
    {"render_doc_image", T, commands::render_doc_image},
    {"file_hash", T, commands::file_hash},
    {"file_save", T, commands::file_save},
    {"file_read", T, commands::file_read},
    {"file_delete", T, commands::file_delete},
    {"file_open_native", T, commands::file_open_native},
    {"export_write_file", T, commands::export_write_file},
    {"export_write_binary", T, commands::export_write_binary},
    {"export_pdf_native", T, commands::export_pdf_native},
    {"photo_stage_one", T, commands::photo_stage_one},
    {"photo_assemble", T, commands::photo_assemble},
    {"photo_cleanup", T, commands::photo_cleanup},
    {"attachment_save", T, commands::attachment_save},
    {"attachment_register", T, commands::attachment_register},
    {"attachment_read_base64", T, commands::attachment_read_base64},
    {"attachment_read_relative", T, commands::attachment_read_relative},
    {"attachment_extract", T, commands::attachment_extract},
    {"attachment_delete", T, commands::attachment_delete},
    // Local AI
    {"ai_embed", T, commands::ai_embed},
    {"ai_model_folders", T, commands::ai_model_folders},
    {"embeddings_backfill", T, commands::embeddings_backfill},
    {"vector_search", T, commands::vector_search},
    {"similar_nodes", T, commands::similar_nodes},
    {"merge_kb_nodes", T, commands::merge_kb_nodes},
    {"kb_duplicates", T, commands::kb_duplicates},
    {"kb_merge_plan", T, commands::kb_merge_plan},
    {"kb_merge_apply", T, commands::kb_merge_apply},
    {"own_model_status", T, commands::own_model_status},
    {"own_model_set_config", T, commands::own_model_set_config},
    {"own_model_forget", T, commands::own_model_forget},
    {"own_model_list_models", T, commands::own_model_list_models},
    {"own_model_stream", T, commands::own_model_stream},
    {"own_model_cancel", T, commands::own_model_cancel},
    {"own_model_window", T, commands::own_model_window},
    // Workspace and version history
    {"ws_list", T, commands::ws_list},
    {"ws_read", T, commands::ws_read},
    {"ws_write", T, commands::ws_write},
    {"ws_mkdir", T, commands::ws_mkdir},
    {"ws_delete", T, commands::ws_delete},
    {"ws_rename", T, commands::ws_rename},
    {"ws_read_binary", T, commands::ws_read_binary},
    {"ws_write_binary", T, commands::ws_write_binary},
    {"ws_search", T, commands::ws_search},
    {"ws_grep", T, commands::ws_grep},
    {"workspace_search", T, commands::workspace_search},
    {"workspace_index_update", T, commands::workspace_index_update},
    {"versions_list", T, commands::versions_list},
    {"versions_content", T, commands::versions_content},
    {"versions_restore", T, commands::versions_restore},
    {"versions_snapshot_record", T, commands::versions_snapshot_record},
    // Python runtime and command runner
    {"python_runtime_status", T, commands::python_runtime_status},
    {"python_runtime_install", T, commands::python_runtime_install},
    {"python_run", T, commands::python_run},
    {"python_cancel", D, commands::python_cancel},
    {"render_check_run", T, commands::render_check_run},
    {"run_command", T, commands::run_command},
};

}  // namespace

std::span<const CommandEntry> command_table() { return kCommands; }

const CommandEntry* find_command(std::string_view name) {
  for (const auto& entry : kCommands)
    if (entry.name == name) return &entry;
  return nullptr;
}

}  // namespace zelt
