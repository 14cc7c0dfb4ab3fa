/*
 * Maps a session id and an attachment id to a folder, refusing ids with path syntax before
 * anything is created. The filename has a check of its own, which callers make before joining the
 * name to the returned folder.
 */
#include "commands/attachments/attachment_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/error.h"
#include "core/files.h"

namespace zelt::attachments {

namespace {

bool holds_path_syntax(std::string_view text) {
  // The explicit length 3 keeps the NUL in the searched set; built from a bare literal, the view
  // would end before it.
  return text.find("..") != std::string_view::npos || text.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos;
}

}  // namespace

bool is_attachment_id(std::string_view id) { return !id.empty() && id != "." && !holds_path_syntax(id); }

std::filesystem::path resolve_attachment_dir(const Core& core, std::string_view session_id, std::string_view id) {
  const auto data_dir = resolve_app_data_dir(core);
  if (!is_attachment_id(session_id) || !is_attachment_id(id))
    throw AppError::other("Invalid attachment id or session id");
  // Ids "s1" and "a7" give chat-attachments/s1/a7 under the data directory.
  auto folder = data_dir / kAttachmentsFolder / std::string(session_id) / std::string(id);
  create_dirs(folder);
  return folder;
}

void check_attachment_filename(std::string_view filename) {
  if (holds_path_syntax(filename)) throw AppError::other("Invalid filename");
}

std::string read_attachment_file(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) throw AppError::io_errno(errno);
  // read_fd may throw, so the descriptor is closed on both ways out.
  try {
    std::string bytes = read_fd(fd);
    ::close(fd);
    return bytes;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

}  // namespace zelt::attachments
