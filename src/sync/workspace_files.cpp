/*
 * Locates a space's workspace folder, lists the files below a folder, and builds and splits the
 * stamps used to compare files. workspace_file_stamp joins a time and a content hash with "|";
 * key_head and key_tail take such text apart at the first bar.
 */
#include "sync/workspace_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/error.h"
#include "core/sha256.h"
#include "sync/file_names.h"

namespace zelt::sync {

namespace fs = std::filesystem;

// NUL is tested separately because system calls end a path there: "a\0b" would open the folder
// "a".
std::optional<fs::path> workspace_folder(const fs::path& data_dir, std::string_view space_id) {
  // The id comes from the page: it may only ever name one folder inside "workspace".
  if (!is_plain_file_name(space_id) || space_id.find('\0') != std::string_view::npos) return std::nullopt;
  return data_dir / "workspace" / fs::path(std::string(space_id));
}

namespace {

void list_folder(const fs::path& root, const std::string& rel, std::span<const std::string_view> skip,
                 std::vector<std::string>& out) {
  const fs::path dir = rel.empty() ? root : root / rel;
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    if (ec == std::errc::no_such_file_or_directory) return;
    throw AppError::io_errno(ec.value());
  }
  std::vector<std::pair<std::string, fs::file_type>> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) throw AppError::io_errno(ec.value());
    std::error_code type_ec;
    // symlink_status reports a link as a link, so it matches neither branch below and is left out.
    fs::file_status status = it->symlink_status(type_ec);
    if (type_ec) continue;
    entries.emplace_back(it->path().filename().string(), status.type());
  }
  // A failed increment can leave the iterator at the end, which stops the loop before its own
  // check; this one still reports the error.
  if (ec) throw AppError::io_errno(ec.value());
  // The order holds per folder, not for whole paths: folder "a" comes before file "a-b", so "a/x"
  // precedes "a-b" although "-" sorts before "/".
  std::sort(entries.begin(), entries.end());
  for (const auto& [name, type] : entries) {
    std::string child = rel.empty() ? name : rel + "/" + name;
    if (type == fs::file_type::directory) {
      if (std::find(skip.begin(), skip.end(), name) != skip.end()) continue;
      list_folder(root, child, skip, out);
    } else if (type == fs::file_type::regular) {
      out.push_back(std::move(child));
    }
  }
}

}  // namespace

void list_files_recursive(const fs::path& root, std::string_view folder, std::span<const std::string_view> skip,
                          std::vector<std::string>& out) {
  list_folder(root, std::string(folder), skip, out);
}

std::string file_modified_stamp(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "";
  if (st.st_mtim.tv_sec < 0) return "";
  // Nanoseconds are cut, not rounded: 5 s and 987,654,321 ns give "5987".
  long long millis = static_cast<long long>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
  return std::to_string(millis);
}

std::string short_sha256_hex(std::string_view bytes) { return sha256_hex(bytes, 12); }

std::string workspace_file_stamp(const fs::path& path, std::string_view content) {
  return file_modified_stamp(path) + "|" + short_sha256_hex(content);
}

// Without a bar, find gives npos and substr returns the whole text. The result points into the
// caller's text.
std::string_view key_head(std::string_view text) { return text.substr(0, text.find('|')); }

std::optional<std::string_view> key_tail(std::string_view text) {
  auto bar = text.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  return text.substr(bar + 1);
}

}  // namespace zelt::sync
