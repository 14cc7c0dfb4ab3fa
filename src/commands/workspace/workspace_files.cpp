/*
 * Command bodies for the workspace's files, each a thin step between a call and the workspace
 * functions. Arguments are decoded first, then the work runs against the core, and commands that
 * change something log the path and answer null. A failure thrown by the work skips both the log
 * line and the answer.
 */
#include "commands/workspace/workspace_files.h"

#include <string>

#include "commands/files/bytes_data_field.h"
#include "commands/workspace/workspace_records.h"
#include "dispatch/records.h"
#include "workspace/file_reads.h"
#include "workspace/file_writes.h"
#include "workspace/folder_listing.h"
#include "workspace/tree_changes.h"

namespace zelt::commands {

Json ws_list(CallContext& ctx) { return workspace::list_workspace_folder(ctx.core(), ctx.args<WsListArgs>().path); }

Json ws_read(CallContext& ctx) { return workspace::read_workspace_text(ctx.core(), ctx.args<WsReadArgs>().path); }

Json ws_read_binary(CallContext& ctx) {
  auto args = ctx.args<WsReadArgs>();
  const auto file = workspace::read_workspace_bytes(ctx.core(), args.path, args.max_bytes);
  Json out = Json::object();
  write_bytes_data_field(out, file.data);
  // Counts the bytes in this answer, taken from the same buffer as the data field, so the two
  // agree.
  out["size"] = static_cast<std::uint64_t>(file.data.size());
  out["mime_type"] = file.mime_type;
  return out;
}

Json ws_write(CallContext& ctx) {
  auto args = ctx.args<WsWriteArgs>();
  Core& core = ctx.core();
  workspace::write_workspace_text(core, args.path, args.content, args.reason.value_or("user"));
  // Logged only once the write has returned; the line carries the path and leaves the content out.
  core.log().debug(kWorkspaceLogTarget, "ws_write: {}", args.path);
  return nullptr;
}

Json ws_write_binary(CallContext& ctx) {
  auto args = ctx.args<WsWriteBinaryArgs>();
  Core& core = ctx.core();
  // The view borrows the decoded buffer, which lives until this function returns. Passing the
  // length explicitly keeps zero bytes inside the data from ending it early.
  workspace::write_workspace_bytes(
      core, args.path, std::string_view(reinterpret_cast<const char*>(args.data.data()), args.data.size()));
  core.log().debug(kWorkspaceLogTarget, "ws_write_binary: {} ({} bytes)", args.path, args.data.size());
  return nullptr;
}

Json ws_mkdir(CallContext& ctx) {
  auto args = ctx.args<WsMkdirArgs>();
  Core& core = ctx.core();
  workspace::make_workspace_folder(core, args.path);
  core.log().debug(kWorkspaceLogTarget, "ws_mkdir: {}", args.path);
  return nullptr;
}

Json ws_delete(CallContext& ctx) {
  auto args = ctx.args<WsDeleteArgs>();
  Core& core = ctx.core();
  workspace::delete_workspace_path(core, args.path);
  core.log().debug(kWorkspaceLogTarget, "ws_delete: {}", args.path);
  return nullptr;
}

Json ws_rename(CallContext& ctx) {
  auto args = ctx.args<WsRenameArgs>();
  Core& core = ctx.core();
  workspace::rename_workspace_path(core, args.from, args.to);
  core.log().debug(kWorkspaceLogTarget, "ws_rename: {} -> {}", args.from, args.to);
  return nullptr;
}

}  // namespace zelt::commands
