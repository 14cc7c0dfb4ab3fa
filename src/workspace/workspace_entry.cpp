/*
 * Builds the record of one file or folder from metadata the caller already has, and puts such
 * records in listing order. Building does no file access of its own, so the values are as fresh as
 * the metadata passed in.
 */
#include "workspace/workspace_entry.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/files.h"
#include "core/time.h"
#include "core/unicode_text.h"
#include "workspace/workspace_path.h"

namespace zelt::workspace {

Json WorkspaceEntry::to_json() const {
  Json out = Json::object();
  out["name"] = name;
  out["path"] = path;
  out["is_dir"] = is_dir;
  out["size"] = size;
  out["modified_at"] = modified_at;
  return out;
}

WorkspaceEntry make_entry(const std::filesystem::path& path, const struct stat& own,
                          const std::filesystem::path& root) {
  WorkspaceEntry entry;
  entry.name = path_text(path.filename());
  entry.path = workspace_relative_text(path, root);
  entry.is_dir = S_ISDIR(own.st_mode);
  entry.size = static_cast<std::uint64_t>(own.st_size);
  entry.modified_at = modified_at_text(own.st_mtim);
  return entry;
}

std::string modified_at_text(const struct timespec& modified) {
  if (modified.tv_sec < 0) return "";
  return format_rfc3339(SystemTime(std::chrono::seconds(modified.tv_sec)));
}

void sort_entries(std::vector<WorkspaceEntry>& entries) {
  std::vector<std::pair<std::string, WorkspaceEntry>> keyed;
  keyed.reserve(entries.size());
  for (auto& entry : entries) {
    // The key is made before the entry is moved from, and once for each entry rather than in every
    // comparison.
    std::string key = unicode::lower_full(entry.name);
    keyed.emplace_back(std::move(key), std::move(entry));
  }
  // std::string compares as unsigned bytes, which is UTF-8's code-point order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // Kind decides before name: a folder "zeta" comes before a file "Alpha", and only entries of
    // the same kind are compared by key.
    if (a.second.is_dir != b.second.is_dir) return a.second.is_dir;
    return a.first < b.first;
  });
  entries.clear();
  for (auto& [key, entry] : keyed) entries.push_back(std::move(entry));
}

}  // namespace zelt::workspace
