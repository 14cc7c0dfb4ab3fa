/*
 * Serves workspace files in two shapes: text with its size and time as JSON, and raw bytes with a
 * MIME type. Both resolve the path first and report a missing target the same way. The text read
 * refuses bytes that are not UTF-8, and the byte read can refuse a file by its size before loading
 * it.
 */
#include "workspace/file_reads.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "core/error.h"
#include "core/files.h"
#include "core/utf8_text.h"
#include "workspace/file_kinds.h"
#include "workspace/workspace_entry.h"
#include "workspace/workspace_path.h"

namespace zelt::workspace {

namespace {

constexpr std::uint64_t kMegabyte = 1'000'000;

// The existing target of `path`, links followed, or NotFound.
std::filesystem::path existing_target(const Core& core, std::string_view path) {
  const WorkspacePath at = resolve_workspace_path(core, path);
  std::error_code ec;
  // With `ec` passed, a failed check does not throw; it counts as missing and gives NotFound as
  // well.
  if (!std::filesystem::exists(at.target, ec)) throw AppError::not_found(fmt::format("File not found: {}", path));
  return at.target;
}

struct stat stat_or_throw(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) throw AppError::io_errno(errno);
  return st;
}

}  // namespace

Json read_workspace_text(const Core& core, std::string_view path) {
  const auto file = existing_target(core, path);
  std::string content;
  try {
    content = read_file_or_throw(file);
  } catch (const AppError& e) {
    throw AppError::other(fmt::format("Failed to read file: {}", e.message()));
  }
  if (!is_valid_utf8(content)) throw AppError::other("Failed to read file: stream did not contain valid UTF-8");
  const struct stat st = stat_or_throw(file);
  Json out = Json::object();
  out["content"] = std::move(content);
  out["size"] = static_cast<std::uint64_t>(st.st_size);
  out["modified_at"] = modified_at_text(st.st_mtim);
  return out;
}

WorkspaceFileBytes read_workspace_bytes(const Core& core, std::string_view path,
                                        std::optional<std::uint64_t> max_bytes) {
  const auto file = existing_target(core, path);
  if (max_bytes) {
    const auto size = static_cast<std::uint64_t>(stat_or_throw(file).st_size);
    // The file's size is rounded up and the limit down: 5,000,001 bytes against 5,000,000 reads
    // "too large: 6 MB, at most 5 MB". A size equal to the limit passes.
    if (size > *max_bytes)
      throw AppError::other(fmt::format("too large: {} MB, at most {} MB", size / kMegabyte + (size % kMegabyte != 0),
                                        *max_bytes / kMegabyte));
  }
  // The type follows the resolved target's name, not the requested path.
  return WorkspaceFileBytes{read_file_or_throw(file), mime_type_for(file)};
}

}  // namespace zelt::workspace
