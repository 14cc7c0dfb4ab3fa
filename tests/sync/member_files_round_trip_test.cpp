// A team space that Olga owns and Mia has joined, each on her own computer,
// with no host member list: the member files are all the two computers have
// to go by. What Mia's computer sends may be anything; what Olga's takes in
// must never hand the space to someone else or take it from her.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/files.h"
#include "sync/space/sync_states.h"
#include "sync/two_computers.h"
#include "git_sync/connect/member_github_login.h"

namespace zelt::sync {
namespace {

using testing_sync::Computer;

constexpr const char* kBenchTeam = "7d1c5e9a-3b4f-4c2d-9e8a-1f2b3c4d5e6f";
constexpr const char* kOlga = "p-olga";
constexpr const char* kMia = "p-mia";

// A stamp `offset` after the computers' common start.
std::string at(std::chrono::milliseconds offset) { return format_iso_millis(testing_sync::start_time() + offset); }

// A person of a computer, as its first start records them, signed in there.
void sign_in(Computer& computer, const std::string& person, const std::string& name) {
  computer.sql("INSERT INTO users (id, org_id, name, email) VALUES ('" + person + "', 'org-1', '" + name + "', '');");
  set_context_org(*computer.t, person);
}

void member_row(Computer& computer, const std::string& person, const std::string& name, const std::string& role) {
  computer.sql(std::string("INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, "
                           "updated_at) VALUES ('") +
               kBenchTeam + "', '" + person + "', '" + role + "', '" + name +
               "', 'active', '2026-01-10T00:00:00.000Z', '2026-01-10T00:00:00.000Z');");
}

struct SharedTeam {
  SharedTeam() {
    for (Computer* c : {&olga, &mia}) {
      c->sql(std::string("INSERT INTO organizations (id, name, slug, kind) VALUES ('") + kBenchTeam +
             "', 'Bench team', 'bench-team', 'team');");
    }
    sign_in(olga, kOlga, "Olga");
    member_row(olga, kOlga, "Olga", "owner");
    olga.sql(std::string("INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES "
                         "('n-olga', '") +
             kBenchTeam + "', 'fact', 'Chamber', '', '2026-02-01T00:00:00.000Z');");
    // Mia joined: her own row, then each computer takes the other's bundle.
    sign_in(mia, kMia, "Mia");
    member_row(mia, kMia, "Mia", "member");
    olga.export_bundle(bundle("from-olga"));
    EXPECT_TRUE(mia.import_bundle(bundle("from-olga")).warnings.empty());
    mia.export_bundle(bundle("from-mia"));
    EXPECT_TRUE(olga.import_bundle(bundle("from-mia")).warnings.empty());
    EXPECT_EQ(members(olga), "p-mia:member|active,p-olga:owner|active");
    EXPECT_EQ(members(mia), "p-mia:member|active,p-olga:owner|active");
  }

  std::filesystem::path bundle(const std::string& name) const { return shared.path() / (name + ".zip"); }

  static std::string members(Computer& computer) {
    return computer
        .query_text(std::string("SELECT group_concat(user_id || ':' || role || '|' || status, ',') FROM (SELECT * "
                                "FROM space_members WHERE space_id = '") +
                    kBenchTeam + "' ORDER BY user_id)")
        .value_or("");
  }
  static std::string github_login(Computer& computer, const std::string& person) {
    return computer
        .query_text(std::string("SELECT coalesce(github_login, '-') FROM space_members WHERE space_id = '") +
                    kBenchTeam + "' AND user_id = '" + person + "'")
        .value_or("(none)");
  }

  Computer olga{"m-olga", kBenchTeam};
  Computer mia{"m-mia", kBenchTeam};
  zelt::testing::TempDir shared;
};

// Mia's computer writes her an owner, Sam (nobody in the team) an owner and
// Olga removed, and sends that in a bundle with a note of her own. Stamped in
// 2099 the files are turned away for their date; stamped a moment ago they are
// turned away all the same, and a leave of Olga's in her file is kept only for
// her to be asked about; either way the note comes in.
TEST(MemberFilesRoundTripTest, ForgedMemberFilesNeitherMakeOwnersNorRemoveTheOwner) {
  struct Case {
    std::string what;
    std::string stamp;
    bool olga_left;  // Olga's file records a leave of hers at the stamp
    std::vector<std::string> warnings;
  };
  const std::vector<std::string> within_leeway = {
      "Member file members/p-olga.json would change Olga's role or status on their own computer; it was not taken",
      "Member file members/p-mia.json would make Mia an owner, which only an owner on this computer can do; it was "
      "not taken",
      "Member file members/p-sam.json would make Sam an owner, which only an owner on this computer can do; it was "
      "not taken"};
  const std::vector<Case> cases = {
      {"stamped in 2099",
       "2099-01-01T00:00:00.000Z",
       false,
       {"Member file members/p-mia.json is dated more than five minutes ahead of this computer's clock; it was not "
        "taken",
        "Member file members/p-olga.json is dated more than five minutes ahead of this computer's clock; it was not "
        "taken",
        "Member file members/p-sam.json is dated more than five minutes ahead of this computer's clock; it was not "
        "taken"}},
      {"stamped within the clock's leeway", at(std::chrono::minutes(2)), false, within_leeway},
      // A leave of hers is not taken either: Olga's window asks her whether to leave here too.
      {"Olga's leave, forged a moment ago", at(-std::chrono::minutes(1)), true,
       {within_leeway.begin() + 1, within_leeway.end()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SharedTeam team;
    auto& olga = team.olga;
    auto& mia = team.mia;

    // The export writes the files of the people who have a users row here.
    mia.sql("INSERT INTO users (id, org_id, name, email) VALUES ('p-olga', 'org-1', 'Olga', ''), "
            "('p-sam', 'org-1', 'Sam', '');");
    mia.sql("UPDATE space_members SET role = 'owner', updated_at = '" + c.stamp + "' WHERE user_id = 'p-mia';");
    mia.sql("UPDATE space_members SET status = 'removed', updated_at = '" + c.stamp + "', left_at = " +
            (c.olga_left ? "'" + c.stamp + "'" : std::string("NULL")) + " WHERE user_id = 'p-olga';");
    mia.sql(std::string("INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, "
                        "updated_at) VALUES ('") +
            kBenchTeam + "', 'p-sam', 'owner', 'Sam', 'active', '" + c.stamp + "', '" + c.stamp + "');");
    mia.sql(std::string("INSERT INTO kb_nodes (id, org_id, node_type, title, content, updated_at) VALUES ('n-mia', '") +
            kBenchTeam + "', 'fact', 'Valve', '', '2026-02-15T00:00:00.000Z');");
    mia.export_bundle(team.bundle("forged"));

    const auto report = olga.import_bundle(team.bundle("forged"));
    EXPECT_EQ(report.warnings, c.warnings);
    EXPECT_EQ(team.members(olga), "p-mia:member|active,p-olga:owner|active");
    EXPECT_EQ(olga.query_text(std::string("SELECT coalesce(left_at, '-') FROM space_members WHERE space_id = '") +
                              kBenchTeam + "' AND user_id = 'p-olga'"),
              "-");
    EXPECT_EQ(olga.query_text("SELECT title FROM kb_nodes WHERE id = 'n-mia'"), "Valve");
    EXPECT_EQ(olga.query_text("SELECT left_at FROM space_leaves_elsewhere WHERE user_id = 'p-olga'"),
              c.olga_left ? std::optional<std::string>(c.stamp) : std::nullopt);
    const Answer former = olga.t.call("space_former");
    ASSERT_TRUE(former.ok) << former.value;
    EXPECT_EQ(former.value, Json::array());
  }
}

// Olga makes Mia an owner. A bundle carries only its own computer's people, so
// the change travels in the tree both computers sync with, as a repository
// would carry it; Mia's computer takes it.
TEST(MemberFilesRoundTripTest, AnOwnerMakingAMemberAnOwnerReachesTheMember) {
  SharedTeam team;
  auto& olga = team.olga;
  auto& mia = team.mia;
  const auto tree = team.shared / "tree";
  create_dirs(tree);
  olga.export_to(tree);
  mia.import_from(tree);
  mia.export_to(tree);
  olga.import_from(tree);
  // As the members view does: the new role with a stamp after the row's last.
  olga.sql(std::string("UPDATE space_members SET role = 'owner', updated_at = '") + at(std::chrono::seconds(1)) +
           "' WHERE space_id = '" + kBenchTeam + "' AND user_id = 'p-mia';");
  olga.export_to(tree);

  const auto report = mia.import_from(tree);
  EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
  EXPECT_EQ(team.members(mia), "p-mia:owner|active,p-olga:owner|active");
}

// Mia notes her GitHub account on her own row and sends a bundle. Her clock
// may run a few minutes ahead of Olga's; an hour ahead, the file is turned
// away with a word on the clock.
TEST(MemberFilesRoundTripTest, AMembersOwnEditArrivesUnlessHerClockIsFarAhead) {
  struct Case {
    std::string what;
    std::chrono::milliseconds ahead;
    std::string login_at_olga;
    std::vector<std::string> warnings;
  };
  const std::vector<Case> cases = {
      {"same clock", std::chrono::milliseconds(0), "mia-gh", {}},
      {"three minutes ahead", std::chrono::minutes(3), "mia-gh", {}},
      {"an hour ahead",
       std::chrono::hours(1),
       "-",
       {"Member file members/p-mia.json is dated more than five minutes ahead of this computer's clock; it was not "
        "taken"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SharedTeam team;
    auto& olga = team.olga;
    auto& mia = team.mia;

    mia.t.clock->set(testing_sync::start_time() + c.ahead);
    git_sync::set_member_github_login(*mia.t, kBenchTeam, "mia-gh");
    ASSERT_EQ(team.github_login(mia, kMia), "mia-gh");
    mia.export_bundle(team.bundle("edit"));

    const auto report = olga.import_bundle(team.bundle("edit"));
    EXPECT_EQ(report.warnings, c.warnings);
    EXPECT_EQ(team.github_login(olga, kMia), c.login_at_olga);
    EXPECT_EQ(team.members(olga), "p-mia:member|active,p-olga:owner|active");
  }
}

}  // namespace
}  // namespace zelt::sync
