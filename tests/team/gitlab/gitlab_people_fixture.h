#pragma once
// A computer whose person owns (or only uses) a team space synced through the
// project "team/notes" on a fake GitLab, signed in to that server.
#include <memory>
#include <string>
#include <vector>

#include "core/json.h"
#include "git_sync/connect/connect_fixture.h"
#include "git_sync/git_config.h"
#include "git_sync/keychain_entries.h"
#include "git_sync/sign_in_keys.h"
#include "support/fake_gitlab.h"

namespace zelt::testing {

inline constexpr const char* kPeopleTeam = "5d4c3b2a-1908-4f7e-8d6c-5b4a39281706";
inline constexpr const char* kPeopleToken = "glpat-people";

struct GitlabPeopleComputer {
  explicit GitlabPeopleComputer(const std::string& role = "owner") : laptop(gitlab.config(), "Lab") {
    laptop.sql(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kPeopleTeam +
               "', 'Team', 'team', 'team');"
               "INSERT INTO space_members (space_id, user_id, role, status) VALUES ('" + kPeopleTeam + "', '" +
               laptop.person + "', '" + role + "', 'active')");
    git_sync::GitConfig config;
    config.remote = gitlab.base() + "/team/notes.git";
    config.transport = "https";
    config.branch = "main";
    config.username = "oauth2";
    config.connected_at = "2026-03-01T00:00:00.000Z";
    config.host_kind = "gitlab";
    git_sync::save_git_config(laptop.sync_dir(kPeopleTeam), config);
    git_sync::write_keychain_secret(*laptop.tc, git_sync::format_gitlab_sign_in_key(gitlab.base()), kPeopleToken);
  }

  Answer call(const std::string& command, Json args) {
    return laptop.tc.call(command, dump_compact(Json{{"args", std::move(args)}}));
  }
  // The project's own route with this tail ("/members", "/invitations?per_page=100").
  static std::string project(const std::string& tail = "") { return FakeGitlab::project_target("team/notes") + tail; }
  // "METHOD target" of every request so far.
  std::vector<std::string> asked() const {
    std::vector<std::string> out;
    for (const auto& r : gitlab.requests()) out.push_back(r.method + " " + r.target);
    return out;
  }

  FakeGitlab gitlab;
  ConnectingComputer laptop;
};

}  // namespace zelt::testing
