// A team space's name file and member files as teammates' computers send them,
// through the team's repository on the test git server and through a bundle:
// a teammate whose files remove, rename or add a look-alike of someone, or
// rename the space with a stamp far ahead to a link. The owner's computer
// (org-2) takes only what each member does on their own computer; a member's
// computer (org-1) takes the repository's word on the others; no computer takes
// the name, and the owner's later rename reaches everyone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/hand_made_commit.h"
#include "team/leave/leave_fixture.h"

namespace zelt::team {
namespace {

using namespace testing_leave;

constexpr const char* kSoon = "2026-03-01T00:04:00.000Z";  // inside the five minutes a clock may run ahead
constexpr const char* kJoined = "2026-01-01T00:00:00.000Z";
constexpr const char* kLinkName = "zelt://join?remote=https%3A%2F%2F127.0.0.1%2Fother.git";

sync::MemberFile member(const std::string& user, const std::string& name, const std::string& role,
                        const std::string& status, const std::string& updated_at) {
  return {user, name, role, status, kJoined, updated_at, {}, {}};
}

// "role|status|name" of each member row here, by id; the ids are compared exactly.
std::vector<std::string> members_of(TeamComputer& c) {
  std::vector<std::string> out;
  db::with_database(c.t->database(), [&](db::Connection& conn) {
    conn.for_each("SELECT user_id || ' ' || role || '|' || status || '|' || display_name FROM space_members "
                  "WHERE space_id = ?1 ORDER BY user_id",
                  {db::Value(kTeam)}, [&](db::Statement& s) { out.push_back(s.text(0)); });
  });
  return out;
}

std::string space_name(TeamComputer& c) {
  return c.text(std::string("SELECT name FROM organizations WHERE id = '") + kTeam + "'").value_or("(none)");
}

std::vector<std::string> import_warnings(const git_sync::SyncRunReport& report) {
  return report.import_report ? report.import_report->warnings : std::vector<std::string>{};
}

const std::string kNotTaken = ", which only an owner on this computer can do; it was not taken";
const std::string kNameAhead =
    "The space's name file is dated more than five minutes ahead of this computer's clock; it was not taken";

// The owner (org-2) and a member (org-1), each with its own computer, and two
// teammates who sync from elsewhere (org-3, org-4), all known to both.
struct Team : TwoComputers {
  Team() {
    for (auto* c : {&teammate, &leaver}) {
      c->member_row("org-3", "member");
      c->member_row("org-4", "member");
    }
    teammate.sync();
    leaver.sync();
  }
  TeamComputer& owner() { return teammate; }
  TeamComputer& member_computer() { return leaver; }
};

const std::vector<std::string> kAsBefore = {
    "org-1 member|active|Name org-1", "org-2 owner|active|Name org-2", "org-3 member|active|Name org-3",
    "org-4 member|active|Name org-4"};

TEST(TeamMemberFilesTest, ATeammatesFilesInTheRepositoryChangeOnlyWhatAnOwnerAllows) {
  Team team;
  // A teammate's modified client pushes, stamped inside the leeway: org-3 removed,
  // org-4 renamed to pass for the owner, a look-alike of the owner's id, and the
  // space renamed to a link dated far ahead.
  testing::HandMadeCommit(team.repository.bare)
      .file("members/org-3.json", sync::write_member_json(member("org-3", "Name org-3", "member", "removed", kSoon)))
      .file("members/org-4.json",
            sync::write_member_json(member("org-4", "Owner (the space owner)", "member", "active", kSoon)))
      .file("members/ORG-2.json", sync::write_member_json(member("ORG-2", "Name org-2", "member", "active", kSoon)))
      .file("name.json", sync::write_name_json({kLinkName, "2099-01-01T00:00:00.000Z"}))
      .commit();

  auto on_owner = team.owner().sync();
  auto expected = kAsBefore;
  expected.insert(expected.begin(), "ORG-2 member|active|Name org-2");
  EXPECT_EQ(members_of(team.owner()), expected);
  EXPECT_EQ(space_name(team.owner()), kTeamName);
  EXPECT_EQ(import_warnings(on_owner),
            (std::vector<std::string>{kNameAhead, "Member file members/org-3.json would remove Name org-3" + kNotTaken,
                                      "Member file members/org-4.json would rename Name org-4 to "
                                      "\u201cOwner (the space owner)\u201d" + kNotTaken}));

  // On a member's computer nobody owns the space: the repository's word on the others counts; the name never does.
  auto on_member = team.member_computer().sync();
  EXPECT_EQ(members_of(team.member_computer()),
            (std::vector<std::string>{"ORG-2 member|active|Name org-2", "org-1 member|active|Name org-1",
                                      "org-2 owner|active|Name org-2", "org-3 member|removed|Name org-3",
                                      "org-4 member|active|Owner (the space owner)"}));
  EXPECT_EQ(space_name(team.member_computer()), kTeamName);
  EXPECT_EQ(import_warnings(on_member), std::vector<std::string>{kNameAhead});

  // The owner renames the space later: its name file replaces the one no computer takes, and reaches the member.
  for (auto* c : {&team.owner(), &team.member_computer()})
    c->t.clock->set(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1} + std::chrono::minutes(10));
  team.owner().sql(std::string("UPDATE organizations SET name = 'Etch team', name_changed_at = "
                               "'2026-03-01T00:10:00.000Z' WHERE id = '") + kTeam + "';");
  team.owner().sync();
  EXPECT_EQ(sync::parse_name_json(testing::run_git(team.repository.bare, {"show", "main:name.json"})).name,
            "Etch team");
  on_member = team.member_computer().sync();
  EXPECT_EQ(space_name(team.member_computer()), "Etch team");
  EXPECT_TRUE(import_warnings(on_member).empty()) << import_warnings(on_member).front();
}

TEST(TeamMemberFilesTest, AMemberFileDatedFarAheadGivesWayToTheOwnersRow) {
  Team team;
  testing::HandMadeCommit(team.repository.bare)
      .file("members/org-3.json", sync::write_member_json(member("org-3", "Name org-3", "member", "removed",
                                                                 "2099-01-01T00:00:00.000Z")))
      .commit();
  auto first = team.owner().sync();
  EXPECT_EQ(import_warnings(first),
            std::vector<std::string>{"Member file members/org-3.json is dated more than five minutes ahead of this "
                                     "computer's clock; it was not taken"});
  // The next export finds the file in its tree and writes the owner's row over it.
  team.owner().sync();
  EXPECT_EQ(team.repository.member_status("org-3"), "member|active");
  team.member_computer().sync();
  EXPECT_EQ(team.member_computer().member("org-3"), "member|active");
}

// The same files in a bundle that the teammate's computer exported: its
// database says what its client wrote, for people it has account rows for.
TEST(TeamMemberFilesTest, ATeammatesBundleChangesOnlyWhatAnOwnerAllows) {
  testing::TempDir tmp;
  TeamComputer owner{kTeammate};
  TeamComputer member_computer{kLeaver};
  TeamComputer teammate{"org-3"};
  for (auto* c : {&owner, &member_computer, &teammate}) {
    c->member_row("org-3", "member");
    c->member_row("org-4", "member");
  }
  // The teammate's client gives itself account rows for the people it speaks for.
  teammate.sql("INSERT INTO users (id, org_id, name, email) VALUES ('org-4', 'org-1', 'x', 'x@example.invalid');"
               "INSERT INTO users (id, org_id, name, email) VALUES ('org-1', 'org-1', 'x', 'y@example.invalid');");
  teammate.sql(std::string("UPDATE space_members SET display_name = 'Owner (the space owner)', updated_at = '") +
               kSoon + "' WHERE user_id = 'org-4';" +
               "UPDATE space_members SET status = 'removed', updated_at = '" + kSoon + "' WHERE user_id = 'org-1';" +
               "UPDATE organizations SET name = '" + kLinkName + "', name_changed_at = '2026-03-01T00:01:00.000Z' WHERE id = '" +
               kTeam + "';");
  const auto bundle = tmp.path() / "team.zip";
  Answer exported = teammate.t.call("sync_export_bundle",
                                    dump_compact(Json{{"args", {{"org_id", kTeam}, {"dest_path", bundle.string()}}}}));
  ASSERT_TRUE(exported.ok) << exported.value.dump();

  const auto import_into = [&](TeamComputer& c) {
    Answer a = c.t.call("sync_import_bundle",
                        dump_compact(Json{{"args", {{"org_id", kTeam}, {"src_path", bundle.string()}}}}));
    EXPECT_TRUE(a.ok) << a.value.dump();
    std::vector<std::string> warnings;
    for (const auto& w : a.value["warnings"]) warnings.push_back(w.get<std::string>());
    return warnings;
  };
  const std::string link = "The space's name file holds a link, not a plain name; it was not taken";
  EXPECT_EQ(import_into(owner),
            (std::vector<std::string>{link, "Member file members/org-1.json would remove Name org-1" + kNotTaken,
                                      "Member file members/org-4.json would rename Name org-4 to "
                                      "\u201cOwner (the space owner)\u201d" + kNotTaken}));
  EXPECT_EQ(members_of(owner), kAsBefore);
  EXPECT_EQ(space_name(owner), kTeamName);

  // The member's own row is theirs: the file that removes them is refused there too.
  EXPECT_EQ(import_into(member_computer),
            (std::vector<std::string>{link, "Member file members/org-1.json would change Name org-1's role or status "
                                            "on their own computer; it was not taken"}));
  EXPECT_EQ(members_of(member_computer),
            (std::vector<std::string>{"org-1 member|active|Name org-1", "org-2 owner|active|Name org-2",
                                      "org-3 member|active|Name org-3", "org-4 member|active|Owner (the space owner)"}));
  EXPECT_EQ(space_name(member_computer), kTeamName);
}

}  // namespace
}  // namespace zelt::team
