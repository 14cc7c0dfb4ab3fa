#include "workspace/file_writes.h"

#include <filesystem>
#include <string>

#include "core/core.h"
#include "core/error.h"
#include "core/files.h"
#include "versions/file_versions.h"
#include "workspace/file_write_locks.h"
#include "workspace/text_file.h"
#include "workspace/workspace_path.h"

namespace zelt::workspace {

namespace fs = std::filesystem;

namespace {

constexpr AtomicWriteOptions kWorkspaceFile{.new_file_mode = 0666, .keep_mode = true};

// The target with its folder made.
fs::path prepared_destination(const Core& core, std::string_view path) {
  const WorkspacePath at = resolve_workspace_path(core, path);
  if (at.target.has_parent_path()) create_dirs(at.target.parent_path());
  // A link is written through to the file it names, which the path rule kept inside.
  return follow_final_links(at.target);
}

void keep_old_text(Core& core, std::string_view path, std::string_view old_text, std::string_view reason) {
  const auto slash = path.find('/');
  if (slash == std::string_view::npos) return;
  try {
    versions::snapshot_file_before_write(core, path.substr(0, slash), path.substr(slash + 1), old_text, reason);
  } catch (const std::exception&) {
    // The version history is a convenience: the write goes on without it.
  }
}

}  // namespace

void write_workspace_text(Core& core, std::string_view path, std::string_view content, std::string_view reason) {
  const fs::path file = prepared_destination(core, path);
  auto held = core.state<FileWriteLocks>().hold(file);
  if (auto old_text = read_regular_text_file(file); old_text && *old_text != content)
    keep_old_text(core, path, *old_text, reason);
  write_file_atomic(file, content, kWorkspaceFile);
}

void write_workspace_bytes(const Core& core, std::string_view path, std::string_view bytes) {
  write_file_atomic(prepared_destination(core, path), bytes, kWorkspaceFile);
}

}  // namespace zelt::workspace
