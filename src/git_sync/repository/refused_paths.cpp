#include "git_sync/repository/refused_paths.h"

#include <git2.h>
#include <git2/sys/path.h>

#include <array>
#include <string>

#include "core/utf8_text.h"

namespace zelt::git_sync {

namespace {

// The code points HFS+ leaves out of a name when it compares names, as UTF-8.
constexpr std::array<std::string_view, 16> kHfsIgnored = {
    "\u200c", "\u200d", "\u200e", "\u200f", "\u202a", "\u202b", "\u202c", "\u202d",
    "\u202e", "\u206a", "\u206b", "\u206c", "\u206d", "\u206e", "\u206f", "\ufeff"};

bool is_hfs_dot_git(std::string_view name) {
  std::string kept;
  for (std::size_t i = 0; i < name.size();) {
    bool ignored = false;
    for (const auto code : kHfsIgnored)
      if (name.substr(i, code.size()) == code) {
        i += code.size();
        ignored = true;
        break;
      }
    if (!ignored) kept += name[i++];
  }
  return ascii_lower(kept) == ".git";
}

// ".git" or "git~1" (any case) followed by nothing but dots and blanks, or by
// a backslash or a colon.
bool is_ntfs_dot_git(std::string_view name) {
  const std::string lower = ascii_lower(name);
  for (const std::string_view reserved : {".git", "git~1"}) {
    if (!std::string_view(lower).starts_with(reserved)) continue;
    const std::string_view rest = std::string_view(name).substr(reserved.size());
    if (!rest.empty() && (rest.front() == '\\' || rest.front() == ':')) return true;
    return rest.find_first_not_of(" .") == std::string_view::npos;
  }
  return false;
}

bool is_refused_name(std::string_view name, bool is_link) {
  if (name.empty() || name == "." || name == "..") return true;
  if (is_hfs_dot_git(name) || is_ntfs_dot_git(name)) return true;
  if (!is_link) return false;
  // libgit2 reads the name up to its end mark.
  const std::string text(name);
  return git_path_is_gitfile(text.c_str(), text.size(), GIT_PATH_GITFILE_GITMODULES, GIT_PATH_FS_GENERIC) == 1;
}

}  // namespace

std::optional<std::size_t> refused_path_end(std::string_view path, bool is_link) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (is_refused_name(path.substr(start, end - start), is_link)) return end;
    if (slash == std::string_view::npos) return std::nullopt;
    start = slash + 1;
  }
}

}  // namespace zelt::git_sync
