#pragma once
// A space's repository configuration, kept as git.json in its sync folder. A
// space counts as connected on this computer exactly while that file loads.
#include <filesystem>
#include <optional>
#include <string>

#include "core/json.h"
#include "dispatch/decode.h"
#include "dispatch/describe.h"
#include "sync/export/export_context.h"

namespace zelt::git_sync {

using sync::SyncInclude;

struct GitConfig {
  std::string remote;
  std::string transport;
  std::string branch;
  std::string username;
  std::string author_name;
  std::string author_email;
  SyncInclude include;
  bool auto_sync = true;  // "auto" in the file: whether the automatic sync syncs this space
  std::optional<std::string> token_rejected_at;
  std::optional<std::string> reset_by;
  std::string connected_at;
  std::string host_kind;

  bool operator==(const GitConfig&) const = default;
};

// The twelve members in their fixed order (also the key order of both texts).
Json git_config_to_json(const GitConfig& config);
// Compact text for the page: the configuration, or null.
Json git_config_json(const std::optional<GitConfig>& config);
// {"config": ..., "has_token": ...}
Json git_config_reply_json(const std::optional<GitConfig>& config, bool has_token);

// The configuration of <sync_dir>/git.json; none when the file is missing,
// unreadable, not one JSON object, gives a member twice or of the wrong type,
// misses a required member, or has anything but white space after the object.
// Unknown members are ignored; an absent "auto" reads as true.
std::optional<GitConfig> load_git_config(const std::filesystem::path& sync_dir);
// The same rules for a text.
std::optional<GitConfig> parse_git_config(std::string_view text);

// Creates the folder when missing and writes the whole configuration (two-blank
// indent, no final line break) through a temporary file and a rename, so that a
// crash never leaves a torn file. Throws AppError Io.
void save_git_config(const std::filesystem::path& sync_dir, const GitConfig& config);

}  // namespace zelt::git_sync

namespace zelt::decode {

// A `config` member of an argument record reads by the rules of git.json.
template <>
struct Decoder<git_sync::GitConfig> {
  static git_sync::GitConfig decode(const Node& n);
};
template <>
struct Describe<git_sync::GitConfig> {
  static Json describe();
};

}  // namespace zelt::decode
