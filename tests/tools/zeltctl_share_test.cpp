// Sharing a machine family of the personal space into a team space through
// zeltctl, as a person trying the system would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/share/mill_family.h"
#include "core/db/connection.h"
#include "tools/zeltctl_lines.h"

namespace zelt {
namespace {

using testing_ctl::args;
using testing_ctl::ok_value;
using testing_ctl::run_lines;
using testing_ctl::sql;
using testing_mill::kFabTeam;

// Opens the database directly, so it is called between runs of zeltctl. Two dumps that are equal
// mean that the content in them did not change from one run to the next.
std::string dump_of(const std::filesystem::path& data_dir) {
  auto conn = db::Connection::open(data_dir / "zelt.db");
  return testing_mill::database_dump(conn);
}

TEST(ZeltctlShareTest, PreviewThenShareAFamilyOfThreeMachines) {
  testing::TempDir dir;
  const auto data = dir / "data";
  // The signed-in context lives only in the memory of a process, and each run_lines call starts a
  // new one. This line therefore opens every batch, and the answers of interest begin at index 1.
  const std::string sign_in = "git_sync_set_context " + args({{"org_id", "org-1"}});
  const auto team = std::string(kFabTeam);
  // The family is the root "mill" with the children "mill-a" and "mill-b". Documents and nodes
  // hang on the root and on mill-a, none on mill-b. The case names its machine as "mill alias",
  // which matches the root only through its alias and only when letter case is ignored.
  auto seeded = run_lines(
      data, {sign_in,
             sql("INSERT INTO organizations (id, name, slug, kind) VALUES ('" + team + "', 'Fab Team', 'fab', 'team')"),
             sql("INSERT INTO space_members (space_id, user_id, role, status) VALUES ('" + team +
                 "', 'org-1', 'member', 'active')"),
             sql("INSERT INTO equipment_registry (id, org_id, equipment_key, display_name, aliases, parent_key) "
                 "VALUES ('r-mill', 'org-1', 'mill', 'Mill', '[\"Mill Alias\"]', NULL), "
                 "('r-a', 'org-1', 'mill-a', 'Spindle', '[]', 'mill'), ('r-b', 'org-1', 'mill-b', 'Coolant', '[]', "
                 "'mill')"),
             sql("INSERT INTO kb_documents (id, org_id, filename, original_name, mime_type, file_path, file_size, "
                 "equipment_key, uploaded_by) VALUES ('d-mill', 'org-1', 'm.pdf', 'm.pdf', 'application/pdf', "
                 "'m.pdf', 1, 'mill', 'user-1'), ('d-a', 'org-1', 'a.pdf', 'a.pdf', 'application/pdf', 'a.pdf', 1, "
                 "'mill-a', 'user-1')"),
             sql("INSERT INTO kb_nodes (id, org_id, document_id, node_type, title, content) VALUES "
                 "('n-1', 'org-1', 'd-mill', 'fact', 'One', ''), ('n-2', 'org-1', 'd-a', 'fact', 'Two', '')"),
             sql("INSERT INTO investigations (id, org_id, title, header, created_by) VALUES "
                 "('c-1', 'org-1', 'Hot spindle', '{\"equipment_key\":\"mill alias\"}', 'user-1')")});
  ASSERT_EQ(seeded.size(), 7u);
  // Stops at the first failed insert, since every count below depends on these rows.
  for (const auto& answer : seeded) ASSERT_EQ(answer.rfind("ok ", 0), 0u) << answer;

  // Expected from both the preview and the share; the opening brace is added where it is compared.
  // The commands name mill-b, which has no documents of its own, so two documents, two nodes and
  // one case can only come from the whole family. The root is listed first, then Coolant before
  // Spindle, which is not the order of their keys. family_itself is false because mill-b is not
  // the root.
  const std::string counts =
      R"("documents":2,"nodes":2,"statements":0,"cases":1,"subsystems":0,"links_removed":0,"left_unfiled":0,)"
      R"("machines":["Mill","Coolant","Spindle"],"family":"Mill","family_itself":false,"refusal":null})";
  const auto before = dump_of(data);
  auto previewed = run_lines(
      data, {sign_in, "space_share_preview " + args({{"to_space", team}, {"equipment_key", "mill-b"}}),
             "space_share_preview " + args({{"to_space", "org-1"}, {"equipment_key", "mill-b"}})});
  ASSERT_EQ(previewed.size(), 3u);
  EXPECT_EQ(previewed[1], "ok {" + counts);
  // The target here is the signed-in space itself. That is still an "ok" answer, with the reason
  // in its refusal field.
  EXPECT_EQ(ok_value(previewed[2])["refusal"], "Choose a team space to share it with.");
  // Neither preview, accepted or refused, may write to the database.
  EXPECT_EQ(dump_of(data), before);

  // The two queries run after the share in the same process: the first counts what the team space
  // now holds, the second what was recorded about the move.
  auto shared = run_lines(
      data, {sign_in, "space_share_machine " + args({{"to_space", team}, {"equipment_key", "mill-b"}}),
             "db_execute " + args(Json::array({"SELECT count(*) FROM equipment_registry WHERE org_id = ?1 UNION ALL "
                                               "SELECT count(*) FROM kb_nodes WHERE org_id = ?1 UNION ALL "
                                               "SELECT count(*) FROM investigations WHERE org_id = ?1",
                                               Json::array({team}), "values"})),
             "db_execute " + args(Json::array({"SELECT table_name, count(*), count(DISTINCT moved_at) FROM sync_moves "
                                               "GROUP BY table_name ORDER BY table_name",
                                               Json::array(), "all"})),
             "space_share_preview " + args({{"to_space", team}, {"equipment_key", "mill-b"}})});
  ASSERT_EQ(shared.size(), 5u);
  EXPECT_EQ(shared[1], "ok {" + counts);
  // Three machines, two nodes and one case. UNION ALL keeps a row for each count even when two are
  // equal.
  EXPECT_EQ(ok_value(shared[2])["rows"].dump(), "[[3],[2],[1]]");
  // Each row is a table name, its number of moves and its number of different move times; the 1 at
  // the end means all rows of that name share one time. The three machines are recorded twice,
  // under "equipment_registry" and under "machine".
  EXPECT_EQ(ok_value(shared[3])["rows"].dump(),
            R"([["equipment_registry",3,1],["investigations",1,1],["kb_documents",2,1],["kb_nodes",2,1],)"
            R"(["machine",3,1]])");
  // The same preview that worked before the share is now an "err": mill-b has left the personal
  // space.
  EXPECT_EQ(shared[4], "err \"This machine is not in your personal space.\"");
}

}  // namespace
}  // namespace zelt
