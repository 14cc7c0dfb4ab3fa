/*
 * Turns files on disk into index candidates, either by walking the space folder or by checking a
 * list of requested paths. Both routes apply the same extension and size tests and build their
 * results with the same helper, so a file's time and size read the same whichever way it was
 * found. The walk uses lstat and so never enters a link. The list uses stat, which follows links,
 * and therefore needs a further check on the real path.
 */
#include "workspace/index/index_candidates.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include "core/files.h"
#include "core/utf8_text.h"

namespace zelt::workspace {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

IndexCandidate candidate(std::string path, const struct stat& st) {
  return IndexCandidate{std::move(path), mtime_millis_text(st.st_mtim), static_cast<std::uint64_t>(st.st_size)};
}

bool fits(const struct stat& st) { return static_cast<std::uint64_t>(st.st_size) <= kMaxIndexedFileBytes; }

bool is_drive_letter_path(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  const char c = path[0];
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Both sides are resolved through their links before they are compared. A link in the space that
// points out of it is thus caught, while a space folder that is itself reached through a link
// still matches. A path that cannot be resolved counts as outside.
bool lies_inside(const std::filesystem::path& file, const std::filesystem::path& space) {
  std::error_code ec;
  const auto real_file = std::filesystem::canonical(file, ec);
  if (ec) return false;
  const auto real_space = std::filesystem::canonical(space, ec);
  if (ec) return false;
  return path_is_within(real_file, real_space);
}

}  // namespace

bool is_indexable_file(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const std::size_t dot = name.rfind('.');
  // A dot at the very start makes a hidden name, not an extension, so ".md" is refused while
  // "a.md" passes.
  if (dot == std::string::npos || dot == 0) return false;
  const std::string_view extension = std::string_view(name).substr(dot + 1);
  if (!is_valid_utf8(extension)) return false;
  static constexpr std::string_view kIndexed[] = {"md", "markdown", "txt", "htm", "html"};
  return std::ranges::find(kIndexed, ascii_lower(extension)) != std::end(kIndexed);
}

std::string mtime_millis_text(const struct timespec& modified) {
  if (modified.tv_sec < 0) return "";
  // Anything below a millisecond is dropped: 5 s and 7,900,000 ns give "5007".
  const auto millis =
      static_cast<std::uint64_t>(modified.tv_sec) * 1000 + static_cast<std::uint64_t>(modified.tv_nsec) / 1'000'000;
  return std::to_string(millis);
}

std::vector<IndexCandidate> walk_space_for_index(const std::filesystem::path& space) {
  std::vector<IndexCandidate> found;
  // Each folder with its index path ("" for the space folder itself).
  std::vector<std::pair<std::filesystem::path, std::string>> stack{{space, ""}};
  // A stack in place of recursion keeps deep folders off the call stack. Each folder is closed
  // before the next is opened, so one directory handle is in use at a time.
  while (!stack.empty()) {
    auto [folder, relative] = std::move(stack.back());
    stack.pop_back();
    std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) continue;
    while (const dirent* entry = ::readdir(dir.get())) {
      const char* name = entry->d_name;
      if (name[0] == '.') continue;
      const auto path = folder / name;
      struct stat own {};
      if (::lstat(path.c_str(), &own) != 0) continue;
      std::string index_path = relative.empty() ? utf8_lossy(name) : relative + "/" + utf8_lossy(name);
      std::ranges::replace(index_path, '\\', '/');
      if (S_ISDIR(own.st_mode)) {
        stack.emplace_back(path, std::move(index_path));
      } else if (S_ISREG(own.st_mode) && is_indexable_file(path) && fits(own)) {
        found.push_back(candidate(std::move(index_path), own));
      }
    }
  }
  return found;
}

std::vector<IndexCandidate> list_requested_index_files(const std::filesystem::path& space,
                                                       const std::vector<std::string>& paths) {
  std::vector<IndexCandidate> found;
  for (const auto& requested : paths) {
    // The two dots are refused anywhere in the path, so "a..b.md" is passed over just as "../a.md"
    // is.
    if (requested.empty() || requested.find("..") != std::string::npos) continue;
    if (requested.starts_with('/') || requested.starts_with('\\') || is_drive_letter_path(requested)) continue;
    const auto file = space / requested;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!is_indexable_file(file) || !fits(st)) continue;
    if (!lies_inside(file, space)) continue;
    std::string index_path = requested;
    std::ranges::replace(index_path, '\\', '/');
    found.push_back(candidate(std::move(index_path), st));
  }
  return found;
}

}  // namespace zelt::workspace
