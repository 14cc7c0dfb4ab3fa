#include "documents/mineru/output_folder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "core/error.h"

namespace zelt::documents {

OutputFolder::OutputFolder(const std::filesystem::path& temporary_folder) {
  std::string pattern = (temporary_folder / ".tmpXXXXXX").native();
  // mkdtemp makes it 0700.
  if (!::mkdtemp(pattern.data()))
    throw AppError::other(fmt::format("Failed to create temp dir: {}", AppError::io_errno(errno).message()));
  path_ = pattern;
}

OutputFolder::~OutputFolder() {
  if (kept_) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path OutputFolder::keep() {
  kept_ = true;
  return path_;
}

std::filesystem::path system_temporary_folder() {
  // A TMPDIR that names nothing fails the run rather than moving it elsewhere.
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir) return tmpdir;
  return "/tmp";
}

}  // namespace zelt::documents
