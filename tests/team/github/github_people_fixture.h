#pragma once
// A signed-in core whose hosts setting points at a fake GitHub, with a team
// space the person owns, one they are only a member of, and helpers to connect
// a space to an address, store the GitHub sign-in and call the commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/db/slot.h"
#include "core/json.h"
#include "git_sync/git_config.h"
#include "git_sync/hosts.h"
#include "git_sync/stored_sign_ins.h"
#include "git_sync/sync_dirs.h"
#include "support/fake_github.h"
#include "support/test_core.h"

namespace zelt::testing {

inline constexpr const char* kGithubPersonal = "org-1";
inline constexpr const char* kGithubOwnedTeam = "3c9a1f2e-7b4d-4e8a-9f10-2b3c4d5e6f70";
inline constexpr const char* kGithubMemberTeam = "8d2e4f60-1a3b-4c5d-8e7f-9a0b1c2d3e4f";
inline constexpr const char* kGithubToken = "ghu_team-people-7c41e9";
// The owned team's repository's invitations on the fake GitHub.
inline constexpr const char* kInvitationsPath = "/repos/ada/zelt-team-3c9a1f2e/invitations";

struct GithubPeopleFixture : ::testing::Test {
  FakeGithub github;
  TestCore t{github.config()};

  void SetUp() override {
    t.setup();
    db::with_database(t->database(), [](db::Connection& c) {
      c.exec_batch(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kGithubOwnedTeam +
                   "', 'Owned', 'owned', 'team'), ('" + kGithubMemberTeam +
                   "', 'Joined', 'joined', 'team');"
                   "INSERT INTO space_members (space_id, user_id, role, status) VALUES ('" +
                   kGithubOwnedTeam + "', 'org-1', 'owner', 'active'), ('" + kGithubMemberTeam +
                   "', 'org-1', 'member', 'active');");
    });
    Answer signed_in = t.call("git_sync_set_context", dump_compact(Json{{"args", Json{{"org_id", kGithubPersonal}}}}));
    ASSERT_TRUE(signed_in.ok) << signed_in.value;
  }

  // "https://127.0.0.1:PORT/ada/zelt-team-3c9a1f2e.git" unless told otherwise.
  std::string remote(const std::string& full_name = "ada/zelt-team-3c9a1f2e") { return github.web(full_name + ".git"); }

  // Writes the space's git.json with this address and host kind.
  void connect(const std::string& space_id, const std::string& address, const std::string& host_kind = "github") {
    git_sync::GitConfig c;
    c.remote = address;
    c.transport = "https";
    c.branch = "main";
    c.connected_at = "2026-03-01T00:00:00.000Z";
    c.host_kind = host_kind;
    const bool personal = space_id == kGithubPersonal;
    git_sync::save_git_config(personal ? git_sync::personal_sync_dir(t.data_dir)
                                       : git_sync::team_sync_root(t.data_dir) / space_id,
                              c);
  }
  void connect_owned_team() { connect(kGithubOwnedTeam, remote()); }

  // The one GitHub sign-in, as a bare token (nothing to renew).
  void sign_in(const std::string& token = kGithubToken) {
    git_sync::write_secret_for_remote(*t, git_sync::github_web_address(t->config().hosts), token);
  }

  Answer call(std::string_view name, const Json& args) { return t.call(name, dump_compact(Json{{"args", args}})); }
  Answer call(std::string_view name) { return t.call(name, "{}"); }
  // The refusal's text; "ok" for an answer.
  static std::string error_of(const Answer& a) { return a.ok ? "ok" : a.value.get<std::string>(); }

  std::vector<RecordedRequest> requests() { return github.server().requests(); }
  // "METHOD target" of every request the fake received, in order.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    for (const auto& r : requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
};

}  // namespace zelt::testing
