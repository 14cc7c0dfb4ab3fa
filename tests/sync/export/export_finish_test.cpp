/*
 * Runs whole exports into a fixture's tree and checks the files that describe the space rather
 * than its records: the manifest, space.json, name.json and the member files. Tests put a file in
 * the tree or change a row, call run(), and read back which side won. Name and member files are
 * mostly settled by comparing the row's stamp with the file's, so the exact times in the data
 * matter. The last test calls the stamp helpers directly, with a fixed present time.
 */
#include <gtest/gtest.h>

#include "sync/export/export_finish.h"
#include "sync/export_fixture.h"
#include "sync/tree/metadata_files.h"

namespace zelt::sync {
namespace {

using testing_export::ExportFixture;
using testing_export::fixed_time;

constexpr const char* kTeam = R"sql(
  INSERT INTO organizations (id, name, slug, kind, created_at, name_changed_at)
    VALUES ('team-a', 'Etch team', 'etch-team', 'team', '2026-01-05 08:00:00', '2026-02-01T10:00:00.000Z');
  INSERT INTO space_members (space_id, user_id, role, display_name, status, joined_at, updated_at) VALUES
    ('team-a', 'user-1', 'owner', 'Alex', 'active', '2026-01-05T08:00:00.000Z', '2026-01-05T08:00:00.000Z'),
    ('team-a', 'user-2', 'owner', 'Eli', 'active', '2026-01-06T08:00:00.000Z', '2026-01-06T08:00:00.000Z'),
    ('team-a', 'gh-friend', 'member', 'Friend', 'active', '2026-01-07T08:00:00.000Z', '2026-01-07T08:00:00.000Z');
  UPDATE space_members SET github_login = 'friend' WHERE user_id = 'gh-friend';
)sql";

// An export fixture holding a team of three. The base is built first, so its database is ready for
// the rows, and context.space_id must be set before run() for the export to take the team instead
// of the fixture's own space.
struct TeamExport : ExportFixture {
  TeamExport() {
    sql(kTeam);
    context.space_id = "team-a";
  }
};

TEST(ExportFinishTest, PersonalSpaceWithoutRestoresIsFormatOne) {
  ExportFixture f;
  f.run();
  EXPECT_EQ(parse_manifest_json(f.file("manifest.json")).format, 1u);
  EXPECT_EQ(f.file("README.md"), readme_text());
  for (auto rel : {"name.json", "space.json"}) EXPECT_FALSE(f.has(rel)) << rel;
  EXPECT_TRUE(list_files_recursive(f.repo / "members").empty());
}

TEST(ExportFinishTest, FormatOfAnExistingManifest) {
  struct Case {
    std::string existing;
    std::uint32_t format;
  };
  // A numeric format of 3 or more gives 3, so 7 comes down to 3. A lower number, a string or
  // unreadable text counts for nothing, and the space's own format is used: 1 here, 2 for the team
  // below.
  const Case cases[] = {
      {R"({"format": 7})", 3},
      {R"({"format": 3})", 3},
      {R"({"format": "3"})", 1},
      {R"({"format": 2})", 1},
      {"not json", 1},
  };
  for (const auto& c : cases) {
    ExportFixture f;
    f.target.write_file("manifest.json", c.existing);
    f.run();
    EXPECT_EQ(parse_manifest_json(f.file("manifest.json")).format, c.format) << c.existing;
  }
  TeamExport team;
  team.target.write_file("manifest.json", R"({"format": "3"})");
  team.run();
  EXPECT_EQ(parse_manifest_json(team.file("manifest.json")).format, 2u);
}

TEST(ExportFinishTest, TeamSpaceFiles) {
  TeamExport f;
  auto report = f.run();
  // Space, name and member files are not counted as records.
  EXPECT_EQ(report.records, 0u);
  auto manifest = parse_manifest_json(f.file("manifest.json"));
  EXPECT_EQ(manifest.format, 2u);
  EXPECT_EQ(manifest.org_id, "team-a");
  EXPECT_EQ(f.file("space.json"),
            write_space_json({1, "team-a", "Etch team", "user-1", "2026-01-05 08:00:00"}));
  EXPECT_EQ(f.file("name.json"), write_name_json({"Etch team", "2026-02-01T10:00:00.000Z"}));
  EXPECT_EQ(parse_member_json(f.file("members/user-1.json")).role, "owner");
  // Another computer's person is never added here, only kept up to date while
  // one of this computer's people is an active owner.
  EXPECT_FALSE(f.has("members/gh-friend.json"));
  // Once the file exists it can be refreshed: its stamp of 1 January is older than the row's of 7
  // January, so the row's name and login replace it.
  f.target.write_file("members/gh-friend.json",
                      write_member_json({"gh-friend", "F", "member", "active", "2026-01-07T08:00:00.000Z",
                                         "2026-01-01T00:00:00.000Z", std::nullopt, std::nullopt}));
  f.run();
  auto friend_file = parse_member_json(f.file("members/gh-friend.json"));
  EXPECT_EQ(friend_file.display_name, "Friend");
  EXPECT_EQ(friend_file.github, "friend");
  EXPECT_FALSE(friend_file.left_at);
}

TEST(ExportFinishTest, SpaceFileIsWrittenOnceAndNameFileOnlyWhenNewer) {
  TeamExport f;
  // This text is not even JSON, so the file's presence alone is enough to keep it.
  f.target.write_file("space.json", "kept as it is");
  f.target.write_file("name.json", write_name_json({"Old name", "2026-02-01T10:00:00.000Z"}));
  f.run();
  EXPECT_EQ(f.file("space.json"), "kept as it is");
  EXPECT_EQ(parse_name_json(f.file("name.json")).name, "Old name");  // same stamp: not rewritten

  f.sql("UPDATE organizations SET name = 'New name', name_changed_at = '2026-02-02T10:00:00.000Z' WHERE id = 'team-a'");
  f.run();
  EXPECT_EQ(parse_name_json(f.file("name.json")).name, "New name");
}

TEST(ExportFinishTest, MemberFileOnlyWhenTheRowIsNewer) {
  TeamExport f;
  // The file's stamp, 1 February, is later than the row's, 6 January, so the tree's name stays.
  MemberFile newer{"user-2", "Eli (tree)", "member", "active", "2026-01-06T08:00:00.000Z",
                   "2026-02-01T00:00:00.000Z", std::nullopt, std::nullopt};
  f.target.write_file("members/user-2.json", write_member_json(newer));
  f.run();
  EXPECT_EQ(parse_member_json(f.file("members/user-2.json")).display_name, "Eli (tree)");

  // The row already had this display name; moving its stamp past the file's is what makes the
  // export write it.
  f.sql("UPDATE space_members SET display_name = 'Eli', updated_at = '2026-02-02T00:00:00.000Z' "
        "WHERE user_id = 'user-2'");
  f.run();
  EXPECT_EQ(parse_member_json(f.file("members/user-2.json")).display_name, "Eli");
}

TEST(ExportFinishTest, FreshRemovalOverridesANewerActiveFile) {
  TeamExport f;
  // Removed here 400 ms after the row's last change; the tree still says active
  // with a later stamp than the row's.
  f.sql(R"sql(
    UPDATE space_members SET status = 'removed', updated_at = '2026-02-28T12:00:00.000Z',
      left_at = '2026-02-28T12:00:00.400Z' WHERE user_id = 'user-2';
  )sql");
  // By stamps alone this file would win, 13:00 against 12:00. The removal must still get through,
  // so it is written one millisecond after the file's stamp, at 13:00:00.001, while left_at keeps
  // the real time of leaving.
  MemberFile tree{"user-2", "Eli", "owner", "active", "2026-01-06T08:00:00.000Z", "2026-02-28T13:00:00.000Z",
                  std::nullopt, std::nullopt};
  f.target.write_file("members/user-2.json", write_member_json(tree));
  f.run();
  auto written = parse_member_json(f.file("members/user-2.json"));
  EXPECT_EQ(written.status, "removed");
  EXPECT_EQ(written.updated_at, "2026-02-28T13:00:00.001Z");
  EXPECT_EQ(written.left_at, "2026-02-28T12:00:00.400Z");
  // The row takes the same new stamp as the file, so the two agree afterwards.
  EXPECT_EQ(f.query_int("SELECT count(*) FROM space_members WHERE user_id = 'user-2' "
                        "AND updated_at = '2026-02-28T13:00:00.001Z'"),
            1);

  // When the tree already says removed, nothing is written.
  const auto bytes = write_member_json({"user-2", "Eli", "owner", "removed", "2026-01-06T08:00:00.000Z",
                                        "2026-02-28T14:00:00.000Z", std::nullopt, "2026-02-28T12:00:00.400Z"});
  f.target.write_file("members/user-2.json", bytes);
  f.run();
  EXPECT_EQ(f.file("members/user-2.json"), bytes);
}

TEST(ExportFinishTest, HostMemberListTakesThisComputersPeopleOut) {
  TeamExport f;
  f.target.write_file("members/user-1.json", "{}");
  f.target.write_file("members/gh-friend.json", "{}");
  // With host_members_at set, the export deletes the files of this computer's people and leaves
  // the other person's file in place.
  f.sql("UPDATE organizations SET host_members_at = '2026-02-01T00:00:00.000Z' WHERE id = 'team-a'");
  f.run();
  EXPECT_FALSE(f.has("members/user-1.json"));
  EXPECT_TRUE(f.has("members/gh-friend.json"));
}

TEST(ExportFinishTest, WithoutAnActiveOwnerHereOthersAreLeftAlone) {
  TeamExport f;
  const auto old_file = write_member_json({"gh-friend", "F", "member", "active", "2026-01-07T08:00:00.000Z",
                                           "2026-01-01T00:00:00.000Z", std::nullopt, std::nullopt});
  f.target.write_file("members/gh-friend.json", old_file);
  // Both must lose the role, since one active owner here would be enough to refresh the friend's
  // file. That file is older than its row, so only the missing owner holds it back; user-1's own
  // file needs no owner.
  f.sql("UPDATE space_members SET role = 'member' WHERE user_id IN ('user-1', 'user-2')");
  f.run();
  EXPECT_TRUE(f.has("members/user-1.json"));
  EXPECT_EQ(f.file("members/gh-friend.json"), old_file);
}

TEST(ExportFinishTest, FreshRemovalAndStampAfter) {
  const auto now = fixed_time();  // 2026-03-01T09:00:00.000Z
  EXPECT_TRUE(is_fresh_removal("2026-02-28T12:00:00.400Z", "2026-02-28T12:00:00.000Z", now));
  // The gap between leaving and the row's last change may be up to and including one second: 1.000
  // s passes, 1.001 s does not.
  EXPECT_TRUE(is_fresh_removal("2026-02-28T12:00:01.000Z", "2026-02-28T12:00:00.000Z", now));
  EXPECT_FALSE(is_fresh_removal("2026-02-28T12:00:01.001Z", "2026-02-28T12:00:00.000Z", now));
  EXPECT_FALSE(is_fresh_removal("2026-03-02T00:00:00.000Z", "2026-03-02T00:00:00.000Z", now));  // future
  EXPECT_FALSE(is_fresh_removal("never", "2026-02-28T12:00:00.000Z", now));
  // An unreadable row stamp counts as the epoch, which leaves a gap of 500 ms; an unreadable
  // leaving time, as above, is never fresh.
  EXPECT_TRUE(is_fresh_removal("1970-01-01T00:00:00.500Z", "garbage", now));

  // The first stamp is kept when it is later than the others; otherwise the result is the latest
  // of them plus one millisecond. Unreadable entries such as "x" do not get in the way.
  EXPECT_EQ(stamp_after("2026-02-01T00:00:00.000Z", {"2026-01-01T00:00:00.000Z"}), "2026-02-01T00:00:00.000Z");
  EXPECT_EQ(stamp_after("2026-02-01T00:00:00.000Z", {"2026-03-01T00:00:00.000Z", "x"}),
            "2026-03-01T00:00:00.001Z");
  // Even with nothing to compare, the stamp is rewritten in the form with T, milliseconds and Z.
  EXPECT_EQ(stamp_after("2026-02-01 10:00:00", {}), "2026-02-01T10:00:00.000Z");
  // Both sides count as the epoch, and the result must be later than the other, so it is one
  // millisecond past it.
  EXPECT_EQ(stamp_after("garbage", {"bad"}), "1970-01-01T00:00:00.001Z");
  // One millisecond more would pass the year 9999, so the first argument comes back unchanged.
  EXPECT_EQ(stamp_after("99999-01-01", {"9999-12-31T23:59:59.999Z"}), "99999-01-01");
}

}  // namespace
}  // namespace zelt::sync
