#pragma once
// A space's workspace folder on this computer and the stamps that tell whether
// one of its files changed since the last sync: "<mtime ms>|<short content hash>".
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelt::sync {

// <data directory>/workspace/<space id>; none when the id cannot name one
// folder there (empty, "." or "..", or holding a path separator).
std::optional<std::filesystem::path> workspace_folder(const std::filesystem::path& data_dir,
                                                      std::string_view space_id);

// Appends the regular files below `root / folder` as "/"-separated paths from
// `root`, each folder's entries in ascending byte order of their names. Folders
// named in `skip` are not entered; links and special files are left out; a
// missing folder adds nothing. Throws AppError Io when a folder cannot be read.
void list_files_recursive(const std::filesystem::path& root, std::string_view folder,
                          std::span<const std::string_view> skip, std::vector<std::string>& out);

// The file's modification time in whole milliseconds since the epoch, as
// decimal text; empty when it cannot be read or lies before the epoch.
std::string file_modified_stamp(const std::filesystem::path& path);
// The first 12 bytes of the SHA-256 of the bytes, as 24 lower-case hex digits.
std::string short_sha256_hex(std::string_view bytes);
// "{modified stamp}|{short hash of the content}".
std::string workspace_file_stamp(const std::filesystem::path& path, std::string_view content);

// The text before the first "|" (all of it without one), and the text after it
// (none without one).
std::string_view key_head(std::string_view text);
std::optional<std::string_view> key_tail(std::string_view text);

}  // namespace zelt::sync
