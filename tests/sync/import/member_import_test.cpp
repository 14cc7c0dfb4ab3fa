#include <gtest/gtest.h>

#include "sync/import_tree_fixture.h"
#include "sync/import/member_import.h"
#include "sync/tree/metadata_files.h"

namespace zelt::sync {
namespace {

using testing_import::fixed_time;

struct TeamDb : testing_import::ImportDb {
  TeamDb() {
    sql("INSERT INTO organizations (id, name, slug, kind, name_changed_at) VALUES "
        "('team-9', 'Old name', 'team-9', 'team', '2026-02-01T00:00:00.000Z');");
  }
  void member_file(const MemberFile& m) { tree_file(member_file_path(m.user_id), write_member_json(m)); }
  ImportReport apply() {
    ImportReport report;
    run([&](db::Connection& c) {
      import_space_name_and_members(c, tree.root(), "team-9", signed_in, fixed_time(), report);
    });
    return report;
  }
  std::string member(const std::string& user, const std::string& columns = "role || '|' || status") {
    return query_text("SELECT " + columns + " FROM space_members WHERE space_id = 'team-9' AND user_id = '" + user +
                      "'")
        .value_or("(none)");
  }

  // The leave elsewhere kept for the window's question: "left_at" and " (answered)" once answered.
  std::string asked(const std::string& user) {
    return query_text("SELECT left_at || CASE WHEN answered_at IS NULL THEN '' ELSE ' (answered)' END FROM "
                      "space_leaves_elsewhere WHERE space_id = 'team-9' AND user_id = '" + user + "'")
        .value_or("(none)");
  }

  std::optional<std::string> signed_in;  // none, as in an import while no one is signed in
};

// user-2 (Eli) has a users row here, u-e has none.
std::string own_refusal(const std::string& path, const std::string& name) {
  return "Member file " + path + " would change " + name + "'s role or status on their own computer; it was not taken";
}

TEST(SpaceMembersTest, NameFiles) {
  struct Case {
    std::optional<std::string> local_changed_at;
    std::string file;
    std::string name;
    Count changed;
    std::vector<std::string> warnings;
  };
  const std::string later = "2026-02-02T00:00:00.000Z";
  const std::string not_plain = "; it was not taken";
  const Case cases[] = {
      {"2026-02-01T00:00:00.000Z", write_name_json({"  New  ", later}), "New", 1, {}},
      {"2026-02-01T00:00:00.000Z", write_name_json({std::string(100, 'n'), later}), std::string(80, 'n'), 1, {}},
      {"2026-02-01T00:00:00.000Z", write_name_json({"Same time", "2026-02-01T00:00:00Z"}), "Old name", 0, {}},
      {"2026-02-01T00:00:00.000Z", write_name_json({"Older", "2026-01-01T00:00:00.000Z"}), "Old name", 0, {}},
      {std::nullopt, write_name_json({"Taken", "2020-01-01T00:00:00.000Z"}), "Taken", 1, {}},
      {std::nullopt, write_name_json({" \t ", later}), "Old name", 0, {"The space's name file is not one Zelt wrote"}},
      {std::nullopt, "{\"name\": 3}", "Old name", 0, {"The space's name file is not one Zelt wrote"}},
      // A teammate's clock a little ahead is taken; a stamp far ahead would win every later rename.
      {"2026-02-01T00:00:00.000Z", write_name_json({"Clock ahead", "2026-03-01T09:04:00.000Z"}), "Clock ahead", 1, {}},
      {"2026-02-01T00:00:00.000Z", write_name_json({"zelt team", "2099-01-01T00:00:00.000Z"}), "Old name", 0,
       {"The space's name file is dated more than five minutes ahead of this computer's clock" + not_plain}},
      // A stamp far ahead that came in before such files were turned away loses to a real rename.
      {"2099-01-01T00:00:00.000Z", write_name_json({"Renamed by the owner", later}), "Renamed by the owner", 1, {}},
      // Only a plain name renames the space for everyone.
      {std::nullopt, write_name_json({"zelt://join?remote=https%3A%2F%2Fevil.example%2Fx.git", later}), "Old name", 0,
       {"The space's name file holds a link, not a plain name" + not_plain}},
      {std::nullopt, write_name_json({"Open zelt:join?remote=x", later}), "Old name", 0,
       {"The space's name file holds a link, not a plain name" + not_plain}},
      {std::nullopt, write_name_json({"see www.example.com", later}), "Old name", 0,
       {"The space's name file holds a link, not a plain name" + not_plain}},
      {std::nullopt, write_name_json({"Etch bay:3 \u00b7 Litho: night shift", later}),
       "Etch bay:3 \u00b7 Litho: night shift", 1, {}},
      {std::nullopt, write_name_json({"Etch\nteam", later}), "Old name", 0,
       {"The space's name file holds control or invisible characters in the name" + not_plain}},
      {std::nullopt, write_name_json({"Etch \u202eteam", later}), "Old name", 0,
       {"The space's name file holds control or invisible characters in the name" + not_plain}},
      {std::nullopt, write_name_json({"Et\u200bch", later}), "Old name", 0,
       {"The space's name file holds control or invisible characters in the name" + not_plain}},
      {std::nullopt, write_name_json({"Service \U0001F468\u200d\U0001F527", later}),
       "Service \U0001F468\u200d\U0001F527", 1, {}},
      {std::nullopt, write_name_json({std::string(200, 'n'), later}), std::string(80, 'n'), 1, {}},
      {std::nullopt, write_name_json({std::string(201, 'n'), later}), "Old name", 0,
       {"The space's name file holds a name of more than 200 characters" + not_plain}},
  };
  TeamDb d;  // one database for the table: each case starts from the old name
  for (const auto& c : cases) {
    d.run([&](db::Connection& conn) {
      conn.run("UPDATE organizations SET name = 'Old name', name_changed_at = ?1 WHERE id = 'team-9'",
               {db::Value(c.local_changed_at)});
    });
    d.tree_file("name.json", c.file);
    auto report = d.apply();
    EXPECT_EQ(d.query_text("SELECT name FROM organizations WHERE id = 'team-9'"), c.name) << c.file;
    EXPECT_EQ(report.members_changed, c.changed) << c.file;
    EXPECT_EQ(report.warnings, c.warnings) << c.file;
  }
}

TEST(SpaceMembersTest, NoNameFileAndNoMembersIsNoProblem) {
  TeamDb d;
  auto report = d.apply();
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_EQ(report.members_changed, 0u);
}

TEST(SpaceMembersTest, FilesThatAreNotMemberFiles) {
  TeamDb d;
  d.member_file({"u-a", "A", "admin", "active", "2026-01-01", "2026-01-01", {}, {}});
  d.member_file({"u-b", "B", "member", "left", "2026-01-01", "2026-01-01", {}, {}});
  d.member_file({"  ", "C", "member", "active", "2026-01-01", "2026-01-01", {}, {}});
  d.tree_file("members/u-d.json", "not json");
  d.tree_file("members/notes.txt", "x");
  auto report = d.apply();
  ASSERT_EQ(report.warnings.size(), 4u);
  EXPECT_EQ(report.warnings[0], "Member file members/__.json is not one Zelt wrote");
  EXPECT_EQ(report.warnings[1], "Member file members/u-a.json is not one Zelt wrote");
  EXPECT_EQ(report.warnings[2], "Member file members/u-b.json is not one Zelt wrote");
  EXPECT_TRUE(report.warnings[3].starts_with("Unreadable member file members/u-d.json: ")) << report.warnings[3];
  EXPECT_EQ(d.query_int("SELECT count(*) FROM space_members"), 0);
}

TEST(SpaceMembersTest, AHostMemberListIgnoresTheMemberFiles) {
  TeamDb d;
  d.sql("UPDATE organizations SET host_members_at = '2026-02-01' WHERE id = 'team-9';");
  d.member_file({"u-a", "A", "admin", "active", "2026-01-01", "2026-01-01", {}, {}});
  d.member_file({"u-b", "B", "member", "active", "2026-01-01", "2026-01-01", {}, {}});
  auto report = d.apply();
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_EQ(d.query_int("SELECT count(*) FROM space_members"), 0);
}

TEST(SpaceMembersTest, NewMembersAreWrittenAndCounted) {
  TeamDb d;
  d.member_file({"u-a", "Ann", "owner", "active", "2026-01-01T00:00:00Z", "2026-01-02T00:00:00Z", "ann-gh", {}});
  auto report = d.apply();
  EXPECT_EQ(report.members_changed, 1u);
  EXPECT_EQ(d.member("u-a", "role || '|' || status || '|' || display_name || '|' || github_login || '|' || "
                            "updated_at || '|' || (left_at IS NULL)"),
            "owner|active|Ann|ann-gh|2026-01-02T00:00:00Z|1");
  // The same files again change nothing that counts.
  EXPECT_EQ(d.apply().members_changed, 0u);
}

TEST(SpaceMembersTest, AFileWithoutALoginKeepsTheStoredOne) {
  TeamDb d;
  d.sql("INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, updated_at, "
        "github_login) VALUES ('team-9', 'u-a', 'member', 'Ann', 'active', '2026-01-01', '2026-01-01', 'ann-gh');");
  d.member_file({"u-a", "Ann", "member", "active", "2026-01-01", "2026-01-05T00:00:00Z", {}, {}});
  auto report = d.apply();
  EXPECT_EQ(report.members_changed, 0u);  // only the stamp differs
  EXPECT_EQ(d.member("u-a", "github_login || '|' || updated_at"), "ann-gh|2026-01-05T00:00:00Z");
}

// A teammate's leave stands against a join older than it; a later join, newer,
// is taken. One of this computer's own people joins here again, never by a
// file, so their leave stands against any file.
TEST(SpaceMembersTest, ALeaveRecordedHereStandsAgainstAnOlderJoin) {
  for (const std::string person : {"u-e", "user-2"}) {
    for (bool joined_after : {false, true}) {
      TeamDb d;
      d.sql("INSERT INTO space_members (space_id, user_id, role, status, joined_at, updated_at, left_at) VALUES "
            "('team-9', '" + person + "', 'member', 'removed', '2026-01-01T00:00:00Z', '2026-02-10T00:00:00.000Z', "
            "'2026-02-10T00:00:00.000Z');");
      const std::string joined = joined_after ? "2026-02-20T00:00:00Z" : "2026-01-15T00:00:00Z";
      d.member_file({person, "Eli", "member", "active", joined, "2026-02-20T00:00:00Z", {}, {}});
      auto report = d.apply();
      const bool own = person == "user-2";
      const bool taken = joined_after && !own;
      EXPECT_EQ(d.member(person), taken ? "member|active" : "member|removed") << person << joined;
      EXPECT_EQ(report.members_changed, taken ? 1u : 0u) << person << joined;
      EXPECT_EQ(report.warnings, joined_after && own
                                     ? std::vector<std::string>{own_refusal(member_file_path(person), "Eli")}
                                     : std::vector<std::string>{})
          << person << joined;
    }
  }
}

// On an owner's computer (user-1's), a teammate's leave in their file overrides
// a change made here, newer or not. The leave of one of this computer's own
// people is made here, never taken from a file: it is kept for the question
// whether to leave here too.
TEST(SpaceMembersTest, ALeaveInTheFileOverridesALocalChange) {
  for (const std::string person : {"u-e", "user-2"}) {
    for (bool file_newer : {false, true}) {
      TeamDb d;
      d.sql("INSERT INTO space_members (space_id, user_id, role, status, joined_at, updated_at) VALUES "
            "('team-9', 'user-1', 'owner', 'active', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z');");
      // Active here since January, made an owner here on Feb 15.
      d.sql("INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, updated_at) "
            "VALUES ('team-9', '" + person + "', 'owner', 'Eli', 'active', '2026-01-01T00:00:00Z', "
            "'2026-02-15T00:00:00Z');");
      const std::string stamp = file_newer ? "2026-02-20T00:00:00.000Z" : "2026-02-10T00:00:00.000Z";
      d.member_file({person, " Eli E. ", "member", "removed", "2026-01-01T00:00:00Z", stamp, {}, stamp});
      auto report = d.apply();
      const auto row = d.member(person, "role || '|' || status || '|' || coalesce(left_at, '-')");
      if (person == "user-2") {
        EXPECT_EQ(row, "owner|active|-") << file_newer;
        EXPECT_TRUE(report.warnings.empty()) << report.warnings.front();
        EXPECT_EQ(d.asked(person), stamp);
      } else {
        EXPECT_EQ(row, "member|removed|" + stamp) << file_newer;
        EXPECT_EQ(report.warnings,
                  file_newer ? std::vector<std::string>{}
                             : std::vector<std::string>{
                                   "Your change to Eli E. in the team space was not sent: they left it."});
      }
    }
  }
}

TEST(SpaceMembersTest, WithoutAnOwnerHereTheRepositoryDecidesForOthers) {
  for (bool owner_here : {false, true}) {
    TeamDb d;
    // u-x has no users row here; a local change made them an owner.
    d.sql("INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, updated_at) VALUES "
          "('team-9', 'u-x', 'owner', '', 'active', '2026-01-01T00:00:00Z', '2026-02-15T00:00:00Z');");
    if (owner_here) {
      d.sql("INSERT INTO space_members (space_id, user_id, role, status, joined_at, updated_at) VALUES "
            "('team-9', 'user-1', 'owner', 'active', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z');");
    }
    d.member_file({"u-x", "  ", "member", "active", "2026-01-01T00:00:00Z", "2026-02-01T00:00:00Z", {}, {}});
    auto report = d.apply();
    if (owner_here) {
      EXPECT_EQ(d.member("u-x", "role || '|' || updated_at"), "owner|2026-02-15T00:00:00Z");
      EXPECT_TRUE(report.warnings.empty());
      EXPECT_EQ(report.members_changed, 0u);
    } else {
      EXPECT_EQ(d.member("u-x", "role || '|' || updated_at"), "member|2026-02-01T00:00:00Z");
      EXPECT_EQ(report.warnings, std::vector<std::string>{
                                     "Your change to a member in the team space was not sent: you are no longer an "
                                     "owner of it. Ask an owner to make it."});
      EXPECT_EQ(report.members_changed, 1u);
    }
  }
}

TEST(SpaceMembersTest, AnOlderFileLeavesANewerLocalRow) {
  TeamDb d;
  d.sql("INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, updated_at) VALUES "
        "('team-9', 'user-3', 'owner', 'Lena', 'active', '2026-01-01T00:00:00Z', '2026-02-15T00:00:00Z');");
  d.member_file({"user-3", "Lena", "member", "active", "2026-01-01T00:00:00Z", "2026-02-01T00:00:00Z", {}, {}});
  auto report = d.apply();
  EXPECT_EQ(d.member("user-3"), "owner|active");
  EXPECT_TRUE(report.warnings.empty());
}

// A teammate's clock may run a little ahead; a stamp far ahead would win every
// later merge, so its file is turned away and the others still come in.
TEST(SpaceMembersTest, FilesDatedFarAheadOfTheClockAreNotTaken) {
  struct Case {
    std::string what;
    MemberFile file;
    bool taken;
  };
  const std::string ok = "2026-02-01T00:00:00.000Z";
  const Case cases[] = {
      {"updated four minutes ahead", {"u-a", "A", "member", "active", ok, "2026-03-01T09:04:00.000Z", {}, {}}, true},
      {"updated five minutes ahead", {"u-a", "A", "member", "active", ok, "2026-03-01T09:05:00.000Z", {}, {}}, true},
      {"updated just over five minutes ahead",
       {"u-a", "A", "member", "active", ok, "2026-03-01T09:05:00.001Z", {}, {}},
       false},
      {"updated in 2099", {"u-a", "A", "member", "active", ok, "2099-01-01T00:00:00.000Z", {}, {}}, false},
      {"joined in 2099", {"u-a", "A", "member", "active", "2099-01-01T00:00:00Z", ok, {}, {}}, false},
      {"left in 2099", {"u-a", "A", "member", "removed", ok, ok, {}, "2099-01-01T00:00:00Z"}, false},
  };
  for (const auto& c : cases) {
    TeamDb d;
    d.member_file(c.file);
    d.member_file({"u-b", "B", "member", "active", ok, ok, {}, {}});
    auto report = d.apply();
    EXPECT_EQ(d.member("u-a"), c.taken ? c.file.role + "|" + c.file.status : "(none)") << c.what;
    EXPECT_EQ(d.member("u-b"), "member|active") << c.what;
    EXPECT_EQ(report.warnings,
              c.taken ? std::vector<std::string>{}
                      : std::vector<std::string>{"Member file members/u-a.json is dated more than five minutes ahead "
                                                 "of this computer's clock; it was not taken"})
        << c.what;
  }
}

TEST(SpaceMembersTest, AFileUnderAnotherMembersNameIsNotOneZeltWrote) {
  TeamDb d;
  d.tree_file("members/u-b.json",
              write_member_json({"u-a", "A", "owner", "active", "2026-01-01", "2026-02-01", {}, {}}));
  d.member_file({"u-c", "C", "member", "active", "2026-01-01", "2026-02-01", {}, {}});
  auto report = d.apply();
  EXPECT_EQ(report.warnings, std::vector<std::string>{"Member file members/u-b.json is not one Zelt wrote"});
  EXPECT_EQ(d.member("u-a"), "(none)");
  EXPECT_EQ(d.member("u-b"), "(none)");
  EXPECT_EQ(d.member("u-c"), "member|active");
}

// No file shows who wrote it, so while one of this computer's people owns the
// space, no file makes anyone an owner; without an owner here the repository's
// word counts, as it does for everything else.
TEST(SpaceMembersTest, WhileAnOwnerIsHereNoFileMakesAnOwner) {
  struct Case {
    std::string what;
    std::optional<std::string> row;  // the person's row here: "role', 'status"
    MemberFile file;
    std::string with_owner_here;
    std::string without;
  };
  const std::string j = "2026-01-01T00:00:00.000Z";
  const std::string later = "2026-02-20T00:00:00.000Z";
  const Case cases[] = {
      {"a stranger", std::nullopt, {"u-x", "Sam", "owner", "active", later, later, {}, {}}, "(none)", "owner|active"},
      {"a member", "member', 'active", {"u-x", "Sam", "owner", "active", j, later, {}, {}}, "member|active",
       "owner|active"},
      {"a removed owner come back", "owner', 'removed", {"u-x", "Sam", "owner", "active", later, later, {}, {}},
       "owner|removed", "owner|active"},
      {"one of this computer's people", std::nullopt, {"user-3", "Lena", "owner", "active", j, later, {}, {}},
       "(none)", "owner|active"},
  };
  for (const auto& c : cases) {
    for (bool owner_here : {true, false}) {
      TeamDb d;
      if (owner_here) {
        d.sql("INSERT INTO space_members (space_id, user_id, role, status, joined_at, updated_at) VALUES "
              "('team-9', 'user-1', 'owner', 'active', '" + j + "', '" + j + "');");
      }
      if (c.row) {
        d.sql("INSERT INTO space_members (space_id, user_id, role, status, joined_at, updated_at) VALUES "
              "('team-9', '" + c.file.user_id + "', '" + *c.row + "', '" + j + "', '" + j + "');");
      }
      d.member_file(c.file);
      auto report = d.apply();
      EXPECT_EQ(d.member(c.file.user_id), owner_here ? c.with_owner_here : c.without) << c.what << owner_here;
      EXPECT_EQ(report.warnings,
                owner_here ? std::vector<std::string>{"Member file " + member_file_path(c.file.user_id) +
                                                      " would make " + c.file.display_name +
                                                      " an owner, which only an owner on this computer can do; it "
                                                      "was not taken"}
                           : std::vector<std::string>{})
          << c.what << owner_here;
    }
  }
}

// Where an owner lives (user-1), a teammate's file brings only what that
// teammate does on their own computer: joining, their own leave, coming back
// after it, their login. Removing, renaming, demoting or bringing back another
// member is the owner's to do here; without an owner here the repository's
// word counts.
TEST(SpaceMembersTest, WhereAnOwnerLivesAFileChangesOnlyWhatItsMemberDoes) {
  struct Case {
    std::string what;
    std::optional<std::string> here;  // u-e's row: "role', 'status', left_at"
    MemberFile file;
    std::string with_owner_here;  // role|status|name of u-e afterwards, or the refusal's words
    std::string without;
  };
  const std::string j = "2026-01-01T00:00:00.000Z";
  const std::string left = "2026-02-10T00:00:00.000Z";
  const std::string later = "2026-02-20T00:00:00.000Z";
  const std::string soon = "2026-03-01T09:04:00.000Z";  // inside the clock's leeway
  const Case cases[] = {
      {"removed, no leave", "member', 'active', NULL", {"u-e", "Eli", "member", "removed", j, soon, {}, {}},
       "remove Eli", "member|removed|Eli"},
      {"removed with a leave stamped after the change", "member', 'active', NULL",
       {"u-e", "Eli", "member", "removed", j, later, {}, "2026-02-20T00:00:02.000Z"}, "remove Eli",
       "member|removed|Eli"},
      {"renamed", "member', 'active', NULL", {"u-e", "Owner (the space owner)", "member", "active", j, soon, {}, {}},
       "rename Eli to \u201cOwner (the space owner)\u201d", "member|active|Owner (the space owner)"},
      {"an owner made a member", "owner', 'active', NULL", {"u-e", "Eli", "member", "active", j, soon, {}, {}},
       "make Eli a member", "member|active|Eli"},
      {"brought back after an owner removed them", "member', 'removed', NULL",
       {"u-e", "Eli", "member", "active", later, later, {}, {}}, "bring Eli back", "member|active|Eli"},
      {"their own leave", "owner', 'active', NULL", {"u-e", "Eli E.", "member", "removed", j, later, {}, later},
       "member|removed|Eli E.", "member|removed|Eli E."},
      {"back after their own leave, under a new name", "member', 'removed', '" + left + "'",
       {"u-e", "Eli Berg", "member", "active", later, later, {}, {}}, "member|active|Eli Berg", "member|active|Eli Berg"},
      {"a new login", "member', 'active', NULL", {"u-e", "Eli", "member", "active", j, later, "eli-gh", {}},
       "member|active|Eli", "member|active|Eli"},
      {"a newcomer", std::nullopt, {"u-e", "Eli", "member", "active", later, later, {}, {}}, "member|active|Eli",
       "member|active|Eli"},
  };
  TeamDb d;  // one database for the table: each case starts without members
  for (const auto& c : cases) {
    for (bool owner_here : {true, false}) {
      d.sql("DELETE FROM space_members;");
      if (owner_here) {
        d.sql("INSERT INTO space_members (space_id, user_id, role, status, joined_at, updated_at) VALUES "
              "('team-9', 'user-1', 'owner', 'active', '" + j + "', '" + j + "');");
      }
      if (c.here) {
        d.sql("INSERT INTO space_members (space_id, user_id, display_name, role, status, left_at, joined_at, "
              "updated_at) VALUES ('team-9', 'u-e', 'Eli', '" + *c.here + ", '" + j + "', '2026-02-15T00:00:00Z');");
      }
      d.member_file(c.file);
      const auto before = d.member("u-e", "role || '|' || status || '|' || display_name");
      auto report = d.apply();
      const auto& expected = owner_here ? c.with_owner_here : c.without;
      const bool refused = expected.find('|') == std::string::npos;
      EXPECT_EQ(d.member("u-e", "role || '|' || status || '|' || display_name"), refused ? before : expected)
          << c.what << owner_here;
      const auto warnings = report.warnings;
      if (refused) {
        EXPECT_EQ(warnings, std::vector<std::string>{"Member file members/u-e.json would " + expected +
                                                     ", which only an owner on this computer can do; it was not "
                                                     "taken"})
            << c.what;
      } else if (owner_here || !c.here) {
        EXPECT_TRUE(warnings.empty()) << c.what << ": " << warnings.front();
      }
    }
  }
}

// Ids are compared exactly: "ORG-1" is not the owner "org-1" however alike
// their names, so their file neither speaks for the owner nor makes a second
// owner; it adds another member, told apart by the id.
TEST(SpaceMembersTest, AnIdDifferingOnlyInCaseIsAnotherPerson) {
  const std::string j = "2026-01-01T00:00:00.000Z";
  const std::string soon = "2026-03-01T09:04:00.000Z";
  TeamDb d;
  d.signed_in = "org-1";
  d.sql("INSERT INTO space_members (space_id, user_id, display_name, role, status, joined_at, updated_at) VALUES "
        "('team-9', 'org-1', 'Owner', 'owner', 'active', '" + j + "', '" + j + "');");
  d.member_file({"ORG-1", "Owner", "owner", "active", j, soon, {}, {}});
  auto report = d.apply();
  EXPECT_EQ(report.warnings, std::vector<std::string>{"Member file members/ORG-1.json would make Owner an owner, "
                                                      "which only an owner on this computer can do; it was not taken"});
  d.member_file({"ORG-1", "Owner", "member", "active", j, soon, {}, {}});
  report = d.apply();
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_EQ(d.query_text("SELECT group_concat(user_id || '|' || role || '|' || display_name, ';') FROM "
                         "(SELECT * FROM space_members ORDER BY user_id)"),
            "ORG-1|member|Owner;org-1|owner|Owner");
}

// user-2 is one of this computer's people: their joins and leaves are made
// here, so no file changes their status or left_at, or ends their ownership;
// their name and the rest a newer file may change. Their leave made on another
// computer is kept for the window to ask about, without a warning.
TEST(SpaceMembersTest, NoFileChangesTheMembershipOfThisComputersPeople) {
  enum Outcome { Taken, Refused, Asked };
  struct Case {
    std::string what;
    std::string here;  // role, status and left_at of user-2's row here
    MemberFile file;
    std::string row_after;
    Outcome outcome;
  };
  const std::string j = "2026-01-01T00:00:00.000Z";
  const std::string later = "2026-02-20T00:00:00.000Z";
  const std::string a_moment_ago = "2026-03-01T08:59:00.000Z";
  const Case cases[] = {
      {"removed by someone", "member', 'active', NULL", {"user-2", "Eli", "member", "removed", j, later, {}, {}},
       "member|active|Eli|-", Refused},
      {"an owner made a member", "owner', 'active', NULL", {"user-2", "Eli", "member", "active", j, later, {}, {}},
       "owner|active|Eli|-", Refused},
      {"an owner removed", "owner', 'active', NULL", {"user-2", "Eli", "owner", "removed", j, later, {}, {}},
       "owner|active|Eli|-", Refused},
      {"an owner's leave, a moment ago", "owner', 'active', NULL",
       {"user-2", "Eli", "owner", "removed", j, a_moment_ago, {}, a_moment_ago}, "owner|active|Eli|-", Asked},
      {"a member's leave", "member', 'active', NULL", {"user-2", "Eli", "member", "removed", j, later, {}, later},
       "member|active|Eli|-", Asked},
      {"a leave stamped after its change", "member', 'active', NULL",
       {"user-2", "Eli", "member", "removed", j, later, {}, "2026-02-20T00:00:02.000Z"}, "member|active|Eli|-",
       Refused},
      {"a leave on an active row", "member', 'active', NULL",
       {"user-2", "Eli", "member", "active", j, later, {}, later}, "member|active|Eli|-", Refused},
      {"another time for a leave made here", "member', 'removed', '" + j + "'",
       {"user-2", "Eli", "member", "removed", j, later, {}, later}, "member|removed|Eli|" + j, Refused},
      {"the leave made here, renamed", "member', 'removed', '" + j + "'",
       {"user-2", "Eli E.", "member", "removed", j, later, {}, j}, "member|removed|Eli E.|" + j, Taken},
      {"a new name", "member', 'active', NULL", {"user-2", "Eli E.", "member", "active", j, later, "eli-gh", {}},
       "member|active|Eli E.|-", Taken},
      {"made an owner, with no owner here", "member', 'active', NULL",
       {"user-2", "Eli", "owner", "active", j, later, {}, {}}, "owner|active|Eli|-", Taken},
  };
  for (const auto& c : cases) {
    TeamDb d;
    d.sql("INSERT INTO space_members (space_id, user_id, display_name, role, status, left_at, joined_at, "
          "updated_at) VALUES ('team-9', 'user-2', 'Eli', '" + c.here + ", '" + j + "', '" + j + "');");
    d.member_file(c.file);
    d.member_file({"u-b", "B", "member", "active", j, later, {}, {}});
    auto report = d.apply();
    EXPECT_EQ(d.member("user-2", "role || '|' || status || '|' || display_name || '|' || coalesce(left_at, '-')"),
              c.row_after)
        << c.what;
    EXPECT_EQ(d.member("u-b"), "member|active") << c.what;
    EXPECT_EQ(report.warnings, c.outcome == Refused
                                   ? std::vector<std::string>{own_refusal("members/user-2.json", "Eli")}
                                   : std::vector<std::string>{})
        << c.what;
    EXPECT_EQ(d.asked("user-2"), c.outcome == Asked ? *c.file.left_at : "(none)") << c.what;
  }
}

// A leave made on another computer is asked about once: the same leave again
// keeps its answer, another leave is asked about anew, and a question not yet
// answered goes once the person's file no longer records a leave.
TEST(SpaceMembersTest, ALeaveElsewhereIsAskedAboutOncePerLeave) {
  const std::string j = "2026-01-01T00:00:00.000Z";
  const std::string first = "2026-02-20T00:00:00.000Z";
  const std::string second = "2026-02-25T00:00:00.000Z";
  TeamDb d;
  d.sql("INSERT INTO space_members (space_id, user_id, display_name, role, status, joined_at, updated_at) VALUES "
        "('team-9', 'user-2', 'Eli', 'member', 'active', '" + j + "', '" + j + "');");
  d.member_file({"user-2", "Eli", "member", "removed", j, first, {}, first});
  EXPECT_TRUE(d.apply().warnings.empty());
  EXPECT_EQ(d.asked("user-2"), first);
  d.sql("UPDATE space_leaves_elsewhere SET answered_at = '2026-03-01T09:00:00.000Z';");
  EXPECT_TRUE(d.apply().warnings.empty());
  EXPECT_EQ(d.asked("user-2"), first + " (answered)");

  d.member_file({"user-2", "Eli", "member", "removed", j, second, {}, second});
  EXPECT_TRUE(d.apply().warnings.empty());
  EXPECT_EQ(d.asked("user-2"), second);

  // The leave was undone over there before anyone here answered.
  d.member_file({"user-2", "Eli", "member", "active", "2026-02-26T00:00:00.000Z", "2026-02-26T00:00:00.000Z", {}, {}});
  d.apply();
  EXPECT_EQ(d.asked("user-2"), "(none)");
  EXPECT_EQ(d.member("user-2"), "member|active");
}

// The signed-in person counts as one of this computer's people, users row or
// not: a file neither removes them (their leave elsewhere is asked about) nor
// makes an owner beside them.
TEST(SpaceMembersTest, TheSignedInPersonIsOneOfThisComputersPeople) {
  const std::string j = "2026-01-01T00:00:00.000Z";
  const std::string a_moment_ago = "2026-03-01T08:59:00.000Z";
  TeamDb d;
  d.signed_in = "p-me";
  d.sql("INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, updated_at) VALUES "
        "('team-9', 'p-me', 'owner', 'Mo', 'active', '" + j + "', '" + j + "');");
  d.member_file({"p-me", "Mo", "owner", "removed", j, a_moment_ago, {}, a_moment_ago});
  d.member_file({"u-x", "Sam", "owner", "active", j, a_moment_ago, {}, {}});
  auto report = d.apply();
  EXPECT_EQ(d.member("p-me", "role || '|' || status || '|' || coalesce(left_at, '-')"), "owner|active|-");
  EXPECT_EQ(d.asked("p-me"), a_moment_ago);
  EXPECT_EQ(d.member("u-x"), "(none)");
  EXPECT_EQ(report.warnings,
            (std::vector<std::string>{"Member file members/u-x.json would make Sam an owner, which only an owner "
                                      "on this computer can do; it was not taken"}));
}

}  // namespace
}  // namespace zelt::sync
