/*
 * Turns a space's configuration into JSON and back. Reading goes through StoredGitConfig, a record
 * that describes the members to the decoder, and from_stored then moves it into the GitConfig the
 * rest of the program uses. Files and decoded arguments share that path, so both follow the same
 * rules. Writing builds the JSON by hand, so its names must stay in step with record_fields, or a
 * saved file would no longer load.
 */
#include "git_sync/git_config.h"

#include "core/files.h"
#include "git_sync/sync_dirs.h"

namespace zelt {

namespace git_sync {
namespace {

// A boolean member that reads as true when absent (but never from null).
struct TrueUnlessGiven {
  // This initial value is what remains when the member is absent.
  bool value = true;
};

}  // namespace
}  // namespace git_sync

namespace decode {
// Marks the type as one that may be missing from a record; without it an absent "auto" would count
// as a missing required member.
template <>
struct IsOptional<git_sync::TrueUnlessGiven> : std::true_type {};
template <>
struct Decoder<git_sync::TrueUnlessGiven> {
  // A member that is present is read as a plain bool, so null gets no special treatment here.
  static git_sync::TrueUnlessGiven decode(const Node& n) { return {Decoder<bool>::decode(n)}; }
};
template <>
struct Describe<git_sync::TrueUnlessGiven> {
  // Described as an ordinary bool, so the wrapper does not show in descriptions.
  static Json describe() { return Describe<bool>::describe(); }
};
}  // namespace decode

namespace git_sync {
namespace {

struct StoredGitConfig {
  std::string remote;
  std::string transport;
  std::string branch;
  std::string username;
  std::string author_name;
  std::string author_email;
  SyncInclude include;
  TrueUnlessGiven auto_sync;
  std::optional<std::string> token_rejected_at;
  std::optional<std::string> reset_by;
  std::string connected_at;
  std::string host_kind;
  // Decoding messages name the record as the page knows it.
  using Self = StoredGitConfig;
  static constexpr std::string_view record_name = "GitConfig";
  static auto record_fields() {
    return std::make_tuple(ZELT_FIELD(remote), ZELT_FIELD(transport), ZELT_FIELD(branch), ZELT_FIELD(username),
              ZELT_FIELD(author_name), ZELT_FIELD(author_email), ZELT_FIELD(include),
              ZELT_FIELD_AS("auto", auto_sync), ZELT_FIELD(token_rejected_at), ZELT_FIELD(reset_by),
              ZELT_FIELD(connected_at), ZELT_FIELD(host_kind));
  }
};

// The values are matched by position, so their order must be that of GitConfig's declaration. Most
// are strings, and two swapped ones would still compile.
GitConfig from_stored(StoredGitConfig s) {
  return GitConfig{std::move(s.remote),       std::move(s.transport),         std::move(s.branch),
                   std::move(s.username),     std::move(s.author_name),       std::move(s.author_email),
                   s.include,                 s.auto_sync.value,              std::move(s.token_rejected_at),
                   std::move(s.reset_by),     std::move(s.connected_at),      std::move(s.host_kind)};
}

// An unset text is written as null, so its key is present in the output either way.
Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

Json git_config_to_json(const GitConfig& c) {
  Json include = Json::object();
  include["documents"] = c.include.documents;
  include["chats"] = c.include.chats;
  include["attachments"] = c.include.attachments;
  Json out = Json::object();
  out["remote"] = c.remote;
  out["transport"] = c.transport;
  out["branch"] = c.branch;
  out["username"] = c.username;
  out["author_name"] = c.author_name;
  out["author_email"] = c.author_email;
  out["include"] = std::move(include);
  out["auto"] = c.auto_sync;
  out["token_rejected_at"] = optional_text(c.token_rejected_at);
  out["reset_by"] = optional_text(c.reset_by);
  out["connected_at"] = c.connected_at;
  out["host_kind"] = c.host_kind;
  return out;
}

Json git_config_json(const std::optional<GitConfig>& config) {
  return config ? git_config_to_json(*config) : Json(nullptr);
}

Json git_config_reply_json(const std::optional<GitConfig>& config, bool has_token) {
  Json out = Json::object();
  out["config"] = git_config_json(config);
  out["has_token"] = has_token;
  return out;
}

std::optional<GitConfig> parse_git_config(std::string_view text) {
  try {
    // Any failure to decode ends as none, so a damaged file looks to callers just like a missing
    // one.
    return from_stored(decode::decode_text<StoredGitConfig>(text));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<GitConfig> load_git_config(const std::filesystem::path& sync_dir) {
  auto text = read_file(sync_dir / kGitConfigFile);
  if (!text) return std::nullopt;
  return parse_git_config(*text);
}

void save_git_config(const std::filesystem::path& sync_dir, const GitConfig& config) {
  // The folder has to exist before the file can be written into it.
  create_dirs(sync_dir);
  write_file_atomic(sync_dir / kGitConfigFile, dump_pretty(git_config_to_json(config)));
}

}  // namespace git_sync

namespace decode {

git_sync::GitConfig Decoder<git_sync::GitConfig>::decode(const Node& n) {
  // Using the stored record here too means an argument without "auto" also gets true.
  return git_sync::from_stored(Decoder<git_sync::StoredGitConfig>::decode(n));
}

Json Describe<git_sync::GitConfig>::describe() { return decode::describe<git_sync::StoredGitConfig>(); }

}  // namespace decode

}  // namespace zelt
