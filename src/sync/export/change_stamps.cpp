/*
 * Builds a stamp from a file's modification time and a shortened content hash, and splits one at
 * its first bar. The split gives views into the caller's stamp, which must outlive them.
 */
#include "sync/export/change_stamps.h"

#include "core/sha256.h"

namespace zelt::sync {

std::string file_modified_stamp(const struct stat& status) {
  const auto& t = status.st_mtim;
  if (t.tv_sec < 0) return "";
  // 1700000000 seconds and 123456789 nanoseconds give "1700000000123"; the rest of the millisecond
  // is cut off, not rounded.
  return std::to_string(static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000);
}

std::string file_modified_stamp(const std::filesystem::path& file) {
  struct stat st {};
  // On failure the head is empty and change_stamp still gives a stamp, one that starts with the
  // bar.
  if (::lstat(file.c_str(), &st) != 0) return "";
  return file_modified_stamp(st);
}

std::string short_sha256_hex(std::string_view bytes) {
  auto digest = sha256(bytes);
  return hex_lower(digest.data(), 12);
}

std::string join_change_stamp(std::string_view modified, std::string_view short_hash) {
  std::string out(modified);
  out += '|';
  out += short_hash;
  return out;
}

std::string change_stamp(const std::filesystem::path& file, std::string_view bytes) {
  return join_change_stamp(file_modified_stamp(file), short_sha256_hex(bytes));
}

// A stamp that starts with the bar has an empty head, which differs from no head at all.
std::optional<std::string_view> key_head(std::string_view stamp) {
  auto bar = stamp.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  return stamp.substr(0, bar);
}

std::optional<std::string_view> key_tail(std::string_view stamp) {
  auto bar = stamp.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  return stamp.substr(bar + 1);
}

}  // namespace zelt::sync
