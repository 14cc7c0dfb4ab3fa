#pragma once
// A computer whose sync card is used through the commands as the page calls
// them, its keychain in memory. The GitHub web host of its setting is a
// loopback address nobody listens on: the commands that need no host must
// never ask one.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "core/db/slot.h"
#include "core/files.h"
#include "core/json.h"
#include "git_sync/git_config.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/sync_dirs.h"
#include "support/test_core.h"
#include "sync/space/sync_states.h"

namespace zelt::testing {

inline constexpr const char* kCardPerson = "org-1";
inline constexpr const char* kCardTeam = "7d6c5b4a-3e2f-4a1b-9c8d-0e1f2a3b4c5d";
inline constexpr const char* kCardGithubWeb = "https://127.0.0.1:7/";

inline AppConfig card_config() {
  AppConfig c;
  c.hosts.github_web = kCardGithubWeb;
  c.hosts.github_api = "https://127.0.0.1:8";
  return c;
}

struct CardComputer {
  explicit CardComputer(AppConfig config = card_config()) : tc(std::move(config)) {
    tc.setup();
    tc.clock->set(std::chrono::sys_days{std::chrono::year{2026} / 5 / 1});
    sync::set_context_org(*tc, kCardPerson);
  }

  Answer call(const std::string& name, const Json& args) {
    return tc.call(name, dump_compact(Json{{"args", args}}));
  }
  Answer on_space(const std::string& name, const std::string& space = kCardPerson) {
    return call(name, Json{{"org_id", space}});
  }

  std::filesystem::path sync_dir(const std::string& space = kCardPerson) const {
    if (space == kCardPerson) return git_sync::personal_sync_dir(tc.data_dir);
    return git_sync::team_sync_root(tc.data_dir) / space;
  }
  void save(const git_sync::GitConfig& config, const std::string& space = kCardPerson) {
    git_sync::save_git_config(sync_dir(space), config);
  }
  std::optional<git_sync::GitConfig> git_json(const std::string& space = kCardPerson) const {
    return git_sync::load_git_config(sync_dir(space));
  }
  // A team space in which the person is a member.
  void join_team(const std::string& space = kCardTeam) {
    db::with_database(tc->database(), [&](db::Connection& c) {
      c.exec_batch("INSERT INTO organizations (id, name, slug, kind) VALUES ('" + space +
                   "', 'Team', 'team', 'team');"
                   "INSERT INTO space_members (space_id, user_id, role, status) VALUES ('" + space + "', '" +
                   kCardPerson + "', 'member', 'active')");
    });
  }

  // The sign-in entries of the keychain: sign-in key → secret.
  std::map<std::string, std::string> keychain() const {
    std::map<std::string, std::string> out;
    const std::string service = git_sync::sign_in_keychain_service(*tc.core);
    for (const auto& [entry, secret] : tc.secrets->entries())
      if (entry.first == service && entry.second.rfind("token:", 0) == 0) out[entry.second.substr(6)] = secret;
    return out;
  }
  void keep(const std::string& key, const std::string& secret) { git_sync::write_keychain_secret(*tc, key, secret); }

  TestCore tc;
};

// A file written where its folders may not exist yet.
inline void write_file_making_folders(const std::filesystem::path& path, std::string_view text) {
  create_dirs(path.parent_path());
  write_file_atomic(path, text);
}

// A connected configuration as the connect leaves it.
inline git_sync::GitConfig card_git_config(const std::string& remote, const std::string& branch = "main") {
  git_sync::GitConfig c;
  c.remote = remote;
  c.transport = "https";
  c.branch = branch;
  c.author_name = "Zelt on Lab";
  c.author_email = "lab@sync.zelt.invalid";
  c.connected_at = "2026-04-01T08:00:00.000Z";
  c.host_kind = "other";
  return c;
}

}  // namespace zelt::testing
