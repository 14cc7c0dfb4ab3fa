#pragma once
// The stamp a workspace file's sync_seen row holds: "<modified ms>|<short hash>",
// the modification time in whole milliseconds since the Unix epoch (empty when
// it cannot be read or lies before 1970), and the first 12 bytes of the
// SHA-256 of the file's bytes as 24 lowercase hexadecimal digits.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zelt::sync {

// The modification time of the file (not of a link's target) as the stamp's head.
std::string file_modified_stamp(const std::filesystem::path& file);
std::string file_modified_stamp(const struct stat& status);

std::string short_sha256_hex(std::string_view bytes);

// file_modified_stamp(file) + "|" + short_sha256_hex(bytes).
std::string change_stamp(const std::filesystem::path& file, std::string_view bytes);
std::string join_change_stamp(std::string_view modified, std::string_view short_hash);

// The text before and after the first "|"; none without one.
std::optional<std::string_view> key_head(std::string_view stamp);
std::optional<std::string_view> key_tail(std::string_view stamp);

}  // namespace zelt::sync
